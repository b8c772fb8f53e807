// Times Ostrel's check of the signatures of one message, read and parsed
// anew each time, as a mail reader opens it.
//   ostrel-crypto-verify FILE ITERATIONS   (GnuPG's home from GNUPGHOME)
// Prints the median seconds per message and the verdict.
#include <ostrel/content.h>
#include <ostrel/crypto.h>
#include <ostrel/util.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: ostrel-crypto-verify FILE ITERATIONS\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ostrel-crypto-verify: cannot open %s\n", argv[1]);
        return 2;
    }
    const QByteArray raw = file.readAll();
    const int iterations = std::max(1, std::atoi(argv[2]));
    std::vector<double> seconds;
    bool valid = true;
    Ostrel::Crypto::Context context;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer timer;
        timer.start();
        Ostrel::Message message;
        message.setFrozen(true);
        message.setContent(Ostrel::CRLFtoLF(raw));
        message.parse();
        valid = context.examine(&message).isFullyVerified() && valid;
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.4f %s\n", seconds[seconds.size() / 2], valid ? "valid" : "NOT VALID");
    return valid ? 0 : 1;
}
