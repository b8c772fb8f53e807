#ifndef OSTREL_TOOL_OUTPUTSPOOL_H
#define OSTREL_TOOL_OUTPUTSPOOL_H

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace OstrelTool {

/**
 * Output held back until it is complete: the first MiB in memory, the rest
 * in an unnamed temporary file (made in QDir::tempPath() and unlinked at
 * once), so that a document that is written piece by piece takes no more
 * memory than when it went straight to standard output. Where no temporary
 * file can be made, everything stays in memory. What the spool holds when
 * it is destroyed is lost.
 */
class OutputSpool
{
public:
    OutputSpool() = default;
    ~OutputSpool();
    OutputSpool(const OutputSpool &) = delete;
    OutputSpool &operator=(const OutputSpool &) = delete;

    void append(const QByteArray &bytes);

    // Writes everything held to stream; false with error set when the
    // spool could not hold it all (its file could not be written).
    bool copyTo(FILE *stream, QString &error);

private:
    bool startFile();
    void appendToFile(const char *data, qint64 length);

    QByteArray m_memory;
    int m_fd = -1;
    bool m_noFile = false; // no temporary file could be made: memory holds everything
    int m_errorNumber = 0; // of a failed write into the file
};

} // namespace OstrelTool

#endif
