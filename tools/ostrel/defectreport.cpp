/*
 * Gathers the defects that the library recorded on a message and its parts, and turns them into
 * report lines or JSON. reportDefects() walks the parts, decodes the leaves and folds defects with
 * equal placeKey() values into one report; messageDefects() adds what the mailbox found to the
 * root's own list. Both JSON paths share defectToJson(), which takes the count separately because
 * a merged report's total can exceed that of the defect it keeps.
 */
#include "defectreport.h"

#include "displaytext.h"
#include "inputfile.h"
#include "partwalk.h"

#include <ostrel/content.h>

#include <QHash>

#include <algorithm>

namespace OstrelTool {

namespace {

using Ostrel::Defect;

// A place: a header of a part (names compare without regard to case), or
// the head or the body of a part.
QString placeKey(const QString &path, const Defect &defect)
{
    const QString where = defect.header().isEmpty()
        ? (defect.area() == Defect::Head ? QStringLiteral("/head") : QStringLiteral("/body"))
        : QString::fromLatin1(defect.header()).toLower();
    // The slash keeps an area apart from a header of the same name: a header "Body" gives "body",
    // the area gives "/body". The offset is not in the key, so equal defects at different bytes
    // share a report.
    return path + QLatin1Char(' ') + QString::number(defect.kind()) + QLatin1Char(' ') + where;
}

QString whereText(const Defect &defect)
{
    if (!defect.header().isEmpty()) {
        return escapeControls(QString::fromLatin1(defect.header()));
    }
    const QString area = defect.area() == Defect::Head ? QStringLiteral("head") : QStringLiteral("body");
    // A negative offset means that no byte is known; 0 is a real position and prints as "head byte
    // 0".
    if (defect.offset() < 0) {
        return area;
    }
    return area + QStringLiteral(" byte ") + QString::number(defect.offset());
}

QJsonObject defectToJson(const Defect &defect, int count)
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), QString::fromLatin1(Defect::kindName(defect.kind())));
    // A missing header or offset is written as null, so the object has the same keys for every
    // defect.
    object.insert(QStringLiteral("header"), defect.header().isEmpty() ? QJsonValue()
                                                                      : QJsonValue(bytesToText(defect.header())));
    object.insert(QStringLiteral("area"), defect.area() == Defect::Head ? QStringLiteral("head")
                                                                        : QStringLiteral("body"));
    object.insert(QStringLiteral("offset"), defect.offset() < 0 ? QJsonValue()
                                                                : QJsonValue(double(defect.offset())));
    object.insert(QStringLiteral("count"), count);
    object.insert(QStringLiteral("description"), defect.description());
    return object;
}

} // namespace

QVector<Defect> messageDefects(const Ostrel::Message *message, const QVector<Defect> &fromMailbox)
{
    QVector<Defect> defects = message->defects();
    for (const Defect &defect : fromMailbox) {
        // Header, offset and count are not compared. The search also covers defects appended by
        // earlier rounds, so of two mailbox defects with equal kind and area only the first is
        // added.
        const bool found = std::any_of(defects.cbegin(), defects.cend(), [&defect](const Defect &other) {
            return other.kind() == defect.kind() && other.area() == defect.area();
        });
        if (!found) {
            defects.append(defect);
        }
    }
    return defects;
}

QVector<DefectReport> reportDefects(Ostrel::Message *message, const QVector<Defect> &fromMailbox)
{
    const QVector<PartEntry> parts = walkParts(message);
    for (const PartEntry &entry : parts) {
        if (entry.node->contents().isEmpty()) {
            // Called for the defects it records on the node; the result is dropped. This loop has
            // to finish before the next one reads the defects.
            entry.node->decodedContent();
        }
    }
    QVector<DefectReport> reports;
    QHash<QString, int> reportOfPlace;
    for (const PartEntry &entry : parts) {
        // Only the root, at depth 0, can take defects from the mailbox.
        const QVector<Defect> defects = entry.depth == 0 ? messageDefects(message, fromMailbox) : entry.node->defects();
        for (const Defect &defect : defects) {
            const QString key = placeKey(entry.path, defect);
            const auto known = reportOfPlace.constFind(key);
            if (known != reportOfPlace.constEnd()) {
                // Counts add up: a defect seen once and a later one with count 3 at the same place
                // give 4, while the first one's offset and description stay.
                reports[known.value()].count += defect.count();
                continue;
            }
            // Stores the index the next append will fill, 0 for the first report. An index stays
            // good when the vector reallocates, where a pointer would not.
            reportOfPlace.insert(key, reports.size());
            reports.append(DefectReport{entry.path, defect, defect.count()});
        }
    }
    return reports;
}

QString defectLine(const DefectReport &report)
{
    QString line = report.path + QLatin1Char(' ') + QString::fromLatin1(Defect::kindName(report.defect.kind()))
        + QLatin1Char(' ') + whereText(report.defect) + QStringLiteral(": ")
        + escapeControls(report.defect.description());
    if (report.count > 1) {
        // The number is filled into its own literal, so a "%1" inside the description is left
        // alone.
        line += QStringLiteral(" (%1 times)").arg(report.count);
    }
    return line;
}

QJsonObject defectReportToJson(const DefectReport &report)
{
    QJsonObject object = defectToJson(report.defect, report.count);
    object.insert(QStringLiteral("part"), report.path);
    return object;
}

QJsonArray defectsToJson(const QVector<Defect> &defects)
{
    QJsonArray array;
    for (const Defect &defect : defects) {
        array.append(defectToJson(defect, defect.count()));
    }
    return array;
}

QJsonObject nonCharacterDefectToJson(const QString &header, int count)
{
    // Built by hand because there is no Defect behind it; its keys have to match those of
    // defectToJson().
    QJsonObject object;
    object.insert(QStringLiteral("kind"), QStringLiteral("invalid-unicode"));
    object.insert(QStringLiteral("header"), header.isEmpty() ? QJsonValue() : QJsonValue(header));
    object.insert(QStringLiteral("area"), QStringLiteral("head"));
    object.insert(QStringLiteral("offset"), QJsonValue());
    object.insert(QStringLiteral("count"), count);
    const QString what = header.isEmpty() ? QStringLiteral("a value of the part (its file name, media type or charset)")
                                          : QStringLiteral("the decoded header");
    object.insert(QStringLiteral("description"),
                  QStringLiteral("%1 holds a code point that is no Unicode character (a lone surrogate or a "
                                 "noncharacter); it is written as U+FFFD")
                      .arg(what));
    return object;
}

bool holdsNoMessage(const Ostrel::Message *message)
{
    for (const Defect &defect : message->defects()) {
        // Looks at the message's own node only, not at its parts.
        if (defect.kind() == Defect::NotAMessage) {
            return true;
        }
    }
    return false;
}

QString noMessageError(const QString &inputName)
{
    return QStringLiteral("%1 holds no message: no header field was found in it").arg(describeInput(inputName));
}

} // namespace OstrelTool
