#include "inputfile.h"

#include "commandline.h"
#include "mboxformat.h"
#include "output.h"

#include <ostrel/content.h>
#include <ostrel/util.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace OstrelTool {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool readStandardInput(QByteArray &bytes, QString &error)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read standard input: ") + in.errorString();
        return false;
    }
    bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read standard input: ") + in.errorString();
        return false;
    }
    return true;
}

} // namespace

QString describeInput(const QString &name)
{
    if (name == QLatin1String("-")) {
        return QStringLiteral("standard input");
    }
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

QString openErrorMessage(const QString &name, const QFile &file)
{
    return QStringLiteral("cannot open %1: %2").arg(describeInput(name), file.errorString());
}

bool readWholeFile(const QString &name, QByteArray &bytes, QString &error)
{
    if (name == QLatin1String("-")) {
        return readStandardInput(bytes, error);
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // Opening refuses a directory: looking for one only then saves a stat for every file.
        if (QFileInfo(name).isDir()) {
            error = QStringLiteral("cannot read %1: %2").arg(describeInput(name), systemError(EISDIR));
        } else {
            error = openErrorMessage(name, file);
        }
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(describeInput(name), file.errorString());
        return false;
    }
    return true;
}

bool loadInputMessage(const QString &name, InputMessage &message)
{
    QByteArray bytes;
    QString error;
    if (!readWholeFile(name, bytes, error)) {
        reportError(error);
        return false;
    }
    message.name = name;
    message.messagesInInput = 1;
    if (startsWithMboxSeparator(bytes.constData(), bytes.size())) {
        const QVector<MboxRange> ranges = splitMbox(bytes.constData(), bytes.size());
        message.messagesInInput = ranges.size();
        const MboxRange first = ranges.value(0);
        bytes = unquoteMboxMessage(bytes.constData() + first.offset, first.length);
    }
    message.bytes = Ostrel::CRLFtoLF(bytes);
    if (message.messagesInInput > 1) {
        reportError(QStringLiteral("%1 holds %2 messages; reading the first (see 'ostrel scan')")
                        .arg(describeInput(name))
                        .arg(message.messagesInInput));
    }
    return true;
}

std::unique_ptr<Ostrel::Message> parseMessage(const QByteArray &bytes)
{
    std::unique_ptr<Ostrel::Message> message(new Ostrel::Message);
    message->setContent(bytes);
    message->parse();
    return message;
}

} // namespace OstrelTool
