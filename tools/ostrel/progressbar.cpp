/*
 * Draws a progress line on standard error when that is a terminal and the total is above 0.
 * update() may be called often: it draws nothing in the first 500 ms and then leaves at least 100
 * ms between drawings. The line is redrawn in place, and clear() or the destructor wipes it.
 */
#include "progressbar.h"

#include "output.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace OstrelTool {

namespace {

const qint64 delayBeforeShowingMs = 500;
const qint64 redrawIntervalMs = 100;

} // namespace

ProgressBar::ProgressBar(qint64 total)
    : m_enabled(isErrorTerminal() && total > 0)
    , m_total(total)
{
    m_sinceStart.start();
}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::update(qint64 done)
{
    if (!m_enabled || m_sinceStart.elapsed() < delayBeforeShowingMs) {
        return;
    }
    // The last update skips the wait, so the bar can reach 100%.
    if (m_sinceDraw.isValid() && m_sinceDraw.elapsed() < redrawIntervalMs && done < m_total) {
        return;
    }
    draw(done);
}

void ProgressBar::clear()
{
    if (m_visible) {
        writeError(QStringLiteral("\r\x1b[K"));
        m_visible = false;
    }
}

void ProgressBar::draw(qint64 done)
{
    // update() draws only when m_total is above 0, so the division holds; a done beyond the total
    // shows as 100%.
    const QString counts = QStringLiteral(" %1%").arg(100 * qMin(done, m_total) / m_total, 3);
    // The 3 covers the two brackets and a spare column. With counts of 5 characters, 40 columns
    // give a bar of 32, and 80 give 72, cut to 60.
    const int barWidth = qBound(10, terminalWidth() - counts.size() - 3, 60);
    const int filled = static_cast<int>(barWidth * qMin(done, m_total) / m_total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(barWidth - filled, QLatin1Char('.'));
    writeError(QStringLiteral("\r[") + bar + QLatin1Char(']') + counts + QStringLiteral("\x1b[K"));
    m_visible = true;
    m_sinceDraw.start();
}

int ProgressBar::terminalWidth()
{
    struct winsize size = {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

} // namespace OstrelTool
