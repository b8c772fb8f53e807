// Failure reports, exact buffers, the target table and the log filter.
#include "checks.h"
#include "checksupport_p.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OstrelFuzz {

// Goes to stderr and ends in abort(), so a broken property stops the process at the input that
// caused it.
void fail(const char *file, int line, const char *condition, const QByteArray &detail)
{
    std::fprintf(stderr, "\n*** property violated at %s:%d: %s\n", file, line, condition);
    const QByteArray shown = detail.left(2000);
    // Line feeds and other control bytes are percent-encoded, which keeps the detail on one line.
    // The percent sign is not among the characters left alone, so it appears as %25 and the text
    // can be decoded without doubt. At most 2000 bytes are shown, but the full size is printed.
    std::fprintf(stderr, "*** detail (%d bytes): %s\n", int(detail.size()), shown.toPercentEncoding(" !\"#$&'()*+,/:;<=>?@[\\]^`{|}~").constData());
    std::fflush(stderr);
    std::abort();
}

// Empty input still allocates, so begin() is not null and equals end().
ExactBuffer::ExactBuffer(const QByteArray &bytes)
    : m_data(new char[size_t(bytes.size())])
    , m_size(bytes.size())
{
    if (m_size > 0) {
        std::memcpy(m_data.get(), bytes.constData(), size_t(m_size));
    }
}

// Empty data gives selector 0 and empty input. The selector is unsigned, so a remainder taken of
// it by a caller is never negative.
Selected select(const QByteArray &data)
{
    Selected s;
    if (!data.isEmpty()) {
        s.selector = static_cast<unsigned char>(data.at(0));
        s.input = data.mid(1);
    }
    return s;
}

bool hasControlBytes(const QByteArray &written)
{
    for (const char c : written) {
        // A plain char may be signed: 0xC3 would then be negative and pass for a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// An empty domain counts as printable.
bool isPrintableAsciiDomain(const QString &domain)
{
    return std::all_of(domain.cbegin(), domain.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

bool holdsEncodedWordText(const QString &text)
{
    return text.contains(QLatin1String("=?"));
}

// Only the charset name is lowered: "=?UTF-8?Q?A?=" equals "=?utf-8?Q?A?=", but not
// "=?utf-8?q?A?=".
bool onlyCharsetCaseDiffers(const QByteArray &written, const QByteArray &rewritten)
{
    // "=?" charset "?" encoding "?" (RFC 2047 section 2)
    static const QRegularExpression charset(QStringLiteral("=\\?([^?\\s]*)\\?[BbQq]\\?"));
    const auto lowerCharsets = [](const QByteArray &s) {
        QString text = QString::fromLatin1(s);
        QRegularExpressionMatchIterator it = charset.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Lowering Latin-1 text keeps its length, so the positions of later matches still
            // hold.
            text.replace(m.capturedStart(1), m.capturedLength(1), m.captured(1).toLower());
        }
        return text;
    };
    return lowerCharsets(written) == lowerCharsets(rewritten);
}

namespace {

struct TargetEntry {
    const char *name;
    Check check;
};

// Both lookup by name and targetNames() read this table, so a new check needs one entry here.
const TargetEntry targets[] = {
    { "message", &checkMessage },
    { "header", &checkHeader },
    { "grammar", &checkGrammar },
    { "codec", &checkCodec },
    { "finders", &checkFinders },
    { "mailbox", &checkMailbox },
    { "readable", &checkReadable },
};

// Fatal messages are kept: they end the process, which must say why.
void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other messages are dropped only after their text has been built.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

} // namespace

Check checkForTarget(const QString &target)
{
    for (const TargetEntry &entry : targets) {
        if (target == QLatin1String(entry.name)) {
            return entry.check;
        }
    }
    return nullptr;
}

QStringList targetNames()
{
    QStringList names;
    for (const TargetEntry &entry : targets) {
        names.append(QLatin1String(entry.name));
    }
    return names;
}

// Both settings hold for the whole process.
void quietLogging()
{
    // Debug output on, so that the code that formats diagnostics runs too.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debug=true"));
    qInstallMessageHandler(&dropMessage);
}

} // namespace OstrelFuzz
