#ifndef OSTREL_TOOL_DEFECTREPORT_H
#define OSTREL_TOOL_DEFECTREPORT_H

#include <ostrel/defect.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace Ostrel {
class Content;
class Message;
} // namespace Ostrel

namespace OstrelTool {

/**
 * The defects of one kind at one place of a message: the part (its path as
 * 'ostrel tree' shows it), the header they concern, or else the head or the
 * body, and how often they were seen there.
 */
struct DefectReport {
    QString path;
    Ostrel::Defect defect; // the first one
    int count = 0;
};

/**
 * Every defect of the message, one report for each kind and place, in the
 * order the first of each was found. The leaves are decoded first, so that
 * the defects of their bytes are known too. Linear in the defects.
 */
QVector<DefectReport> reportDefects(Ostrel::Message *message, const QVector<Ostrel::Defect> &fromMailbox = {});

/**
 * The defects of the message's own node: those its parse found, then those
 * that the mailbox it was read from found (MailboxMessage::defects(): a
 * message cut short by the end of an mbox) where the parse did not find
 * the same.
 */
QVector<Ostrel::Defect> messageDefects(const Ostrel::Message *message, const QVector<Ostrel::Defect> &fromMailbox);

// One line for people: "PATH KIND WHERE: SENTENCE", bytes shown as hex.
QString defectLine(const DefectReport &report);

// The report as a JSON object (docs/json.md).
QJsonObject defectReportToJson(const DefectReport &report);

// Defects as JSON objects, one each, without their part (docs/json.md).
QJsonArray defectsToJson(const QVector<Ostrel::Defect> &defects);

/**
 * The defect that "ostrel json" adds where a decoded value held code points
 * that are no characters (lone surrogates and QChar::isNonCharacter()), which it writes as U+FFFD:
 * kind "invalid-unicode", of the header named (null when header is empty:
 * the part's own values, such as its file name), count the code points.
 */
QJsonObject nonCharacterDefectToJson(const QString &header, int count);

// Whether the library found no header field at all in the input: no message is in it.
bool holdsNoMessage(const Ostrel::Message *message);

// "'x.eml' holds no message: ...", for standard error.
QString noMessageError(const QString &inputName);

} // namespace OstrelTool

#endif
