// Reads a message and prints its summary, its part tree and what was
// found wrong with it.
//   summary FILE
#include <ostrel/ostrel.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// One line per node: its part path ("0" for the message itself), its
// media type and, for a leaf, the size of its decoded body.
static int printTree(Ostrel::Content *node, QTextStream &out, int depth)
{
    const QString path = node->index().toString(); // "0" for the message itself
    out << QString(depth * 2, QLatin1Char(' ')) << path << "  ";
    const Ostrel::Headers::ContentType *type = node->contentType(false);
    out << (type ? QString::fromLatin1(type->mimeType()) : QStringLiteral("text/plain"));
    const QVector<Ostrel::Content *> children = node->contents();
    if (children.isEmpty()) {
        out << "  " << node->decodedContent().size() << " bytes";
    }
    out << '\n';
    int count = 1;
    for (Ostrel::Content *child : children) {
        count += printTree(child, out, depth + 1);
    }
    return count;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    out.setCodec("UTF-8"); // Qt 6 writes UTF-8 without being told
#endif
    QFile file(argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (argc != 2 || !file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "usage: summary FILE (a message file it can read)\n";
        return 2;
    }

    //! [read]
    Ostrel::Message message;
    message.setContent(Ostrel::CRLFtoLF(file.readAll()));
    message.parse();
    //! [read]

    //! [summary]
    // Reading only: pass false, so that no empty header is created.
    if (const Ostrel::Headers::From *from = message.from(false)) {
        out << "From: " << from->displayString() << '\n';
    }
    if (const Ostrel::Headers::Subject *subject = message.subject(false)) {
        out << "Subject: " << subject->asUnicodeString() << '\n';
    }
    if (const Ostrel::Headers::Date *date = message.date(false)) {
        out << "Date: " << date->dateTime().toString(Qt::ISODate) << '\n';
    }
    out << "Attachments: " << message.attachments().size() << '\n';
    //! [summary]

    const int nodes = printTree(&message, out, 0);
    out << nodes << " nodes\n";

    //! [defects]
    // Every leaf was decoded above, so the defects of the bodies' bytes are in too.
    const QVector<Ostrel::Defect> defects = message.subtreeDefects();
    out << "Defects: " << defects.size() << '\n';
    for (const Ostrel::Defect &defect : defects) {
        // part() is relative to the node asked, and invalid for that node itself.
        out << "    " << defect.part().toString() << "  "
            << Ostrel::Defect::kindName(defect.kind()) << "  "
            << (defect.header().isEmpty() ? (defect.area() == Ostrel::Defect::Head ? "head" : "body") : defect.header());
        if (defect.header().isEmpty() && defect.offset() >= 0) {
            out << " byte " << defect.offset();
        }
        out << ": " << defect.description() << '\n';
    }
    //! [defects]
    return 0;
}
