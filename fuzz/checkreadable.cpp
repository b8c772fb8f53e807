// Readable text from hostile bytes: HTML through libxml2's parser, and format=flowed.
#include "checks.h"
#include "checksupport_p.h"

#include <ostrel/readabletext.h>

#include <QStringList>

namespace OstrelFuzz {

namespace {

// The layout never leaves white space at a line end, and starts and ends with text.
void checkLaidOut(const QString &text, const QByteArray &input)
{
    FUZZ_REQUIRE(!text.startsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\n')), input);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        FUZZ_REQUIRE(line.isEmpty() || !line.at(line.size() - 1).isSpace(), input);
    }
}

} // namespace

// The first byte selects: bit 0 flowed text instead of HTML, bit 1 DelSp=yes.
void checkReadable(const QByteArray &data)
{
    const Selected selected = select(data);
    const QString text = QString::fromUtf8(selected.input);
    if ((selected.selector & 1) == 0) {
        checkLaidOut(Ostrel::plainTextFromHtml(text), selected.input);
        return;
    }
    const Ostrel::DelSp delSp = (selected.selector & 2) ? Ostrel::DelSp::Yes : Ostrel::DelSp::No;
    const QString unflowed = Ostrel::plainTextFromFlowed(text, delSp);
    // Joining lines never adds any.
    FUZZ_REQUIRE(unflowed.count(QLatin1Char('\n')) <= text.count(QLatin1Char('\n')), selected.input);
}

} // namespace OstrelFuzz
