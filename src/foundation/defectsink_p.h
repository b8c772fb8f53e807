// Where the defects of a head go while it is read. The header classes and
// the grammar read values without knowing the node they belong to; they
// record into the sink that the node's parse() installed on the thread.
#ifndef OSTREL_DEFECTSINK_P_H
#define OSTREL_DEFECTSINK_P_H

#include <ostrel/defect.h>

#include "foundation/singularheaders_p.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Tamber {
class RFC2047Observer;
enum class EncodedWordFault;
}

namespace Ostrel {
namespace Headers {
class Base;
}

/**
 * Collects the defects of one head on the thread that reads it, for as long
 * as it lives; sinks nest, the innermost one collects. A fault recorded
 * while no sink is installed (a header that a program reads on its own) is
 * not kept.
 *
 * The faults of one kind in one header line are kept as one defect that
 * counts them: a grammar that backtracks reads some bytes twice, so a fault
 * at or before the furthest one already counted there is not counted again.
 */
class DefectSink
{
public:
    explicit DefectSink(QVector<Defect> &defects);
    ~DefectSink();
    DefectSink(const DefectSink &) = delete;
    DefectSink &operator=(const DefectSink &) = delete;

    /** The sink of this thread; null when none is installed. */
    static DefectSink *active();

    /**
     * The header line at @p offset of the head, named by @p nameLength
     * bytes at @p name, is read now into a header whose type() is @p type
     * (null for none); a second one of a header class that may stand only
     * once is recorded as a duplicate.
     */
    void beginHeader(const char *name, int nameLength, qsizetype offset, const char *type)
    {
        if (m_headerHasDefects) {
            forgetCurrentHeader();
        }
        m_name = name;
        m_nameLength = nameLength;
        m_offset = offset;
        m_colonlessEntry = -1;
        if (type) {
            noteSingular(type);
        }
    }

    /**
     * Counts @p occurrences faults of @p kind at @p at (a byte of the value
     * being read, or null) in the current header; true when they are the
     * first of their kind there, which the caller then describes with
     * describeHeaderDefect().
     */
    bool countHeaderFault(Defect::Kind kind, const char *at, int occurrences);
    void describeHeaderDefect(Defect::Kind kind, const QString &description);

    /** Whether a defect was recorded for the current header. */
    bool currentHeaderHasDefects() const;

    /** Records a defect of the head that no header line stands for. */
    void add(const Defect &defect);

    /**
     * A line without a colon, which is no header field, was dropped: true
     * when it is the first of its run (no header line read since the last
     * one), which the caller then records with addLineWithoutColon(); a
     * later one of the run is counted in the first's defect.
     */
    bool countLineWithoutColon();
    void addLineWithoutColon(const Defect &defect);

    /** Whether a header of the class whose staticType() is @p type, one that may stand once, was read. */
    bool hasSeenSingular(const char *type) const;

    /** The number of header lines read so far whose name is a valid field name. */
    int validFieldCount() const;
    void countValidField();

private:
    static constexpr int kindCount = Defect::BareCarriageReturn + 1;

    void forgetCurrentHeader();
    void noteSingular(const char *type);
    void noteDuplicate(int singular);

    QVector<Defect> &m_defects;
    DefectSink *m_previous;
    const char *m_name = nullptr;
    int m_nameLength = 0;
    qsizetype m_offset = -1;
    bool m_headerHasDefects = false;
    int m_entryOfKind[kindCount];
    const char *m_furthest[kindCount];
    quint32 m_singularSeen = 0;
    int m_duplicateEntry[singularHeaderCount];
    int m_validFields = 0;
    int m_colonlessEntry = -1;
};

/**
 * Records a fault of @p kind at @p at in the header that is being read on
 * this thread, when a sink is installed; @p describe, called only for the
 * first fault of its kind in that header, gives its description.
 */
template <typename Describe>
inline void recordHeaderDefect(Defect::Kind kind, const char *at, Describe describe, int occurrences = 1)
{
    if (DefectSink *sink = DefectSink::active()) {
        if (sink->countHeaderFault(kind, at, occurrences)) {
            sink->describeHeaderDefect(kind, describe());
        }
    }
}

/** Whether a defect was recorded for the header that is being read on this thread. */
bool currentHeaderHasDefects();

/**
 * The observer through which RFC 2047 decoding records the faults of the
 * header being read on this thread; null when no sink is installed, so
 * that decoding then spends nothing on checks.
 */
Tamber::RFC2047Observer *headerDefectObserver();

/** Records a broken encoded-word in [word, end) of the header being read on this thread. */
void recordBrokenEncodedWord(const char *word, const char *end, Tamber::EncodedWordFault fault);

/** Records an encoded-word in [word, end) of the header being read that names an unknown charset. */
void recordUnknownWordCharset(const char *word, const char *end, const QByteArray &charset);

/** "0xFC": a byte as people read it in a description. */
QString hexByte(unsigned char byte);

/** At most @p limit characters of @p bytes, quoted, with other bytes than printable ASCII as hex. */
QString quotedExcerpt(const char *begin, const char *end, int limit = 40);

} // namespace Ostrel

#endif
