#ifndef OSTREL_TOOL_PROGRESSBAR_H
#define OSTREL_TOOL_PROGRESSBAR_H

#include <QElapsedTimer>
#include <QString>

namespace OstrelTool {

/**
 * A progress bar on standard error for long runs. It shows only when
 * standard error is a terminal (never on a pipe or file), only after the
 * run has taken a moment, and redraws a few times a second at most.
 */
class ProgressBar
{
public:
    explicit ProgressBar(qint64 total);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // The count of steps done of the total; redraws the bar, with the percentage done, when it is time to.
    void update(qint64 done);

    // Clears the bar so that other output can be written on the terminal; an update draws it again.
    void clear();

private:
    void draw(qint64 done);
    static int terminalWidth();

    bool m_enabled;
    bool m_visible = false;
    qint64 m_total;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceDraw;
};

} // namespace OstrelTool

#endif
