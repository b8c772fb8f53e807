// The sink that collects the defects of a head while it is read.
#include "foundation/defectsink_p.h"

#include <ostrel/headers.h>

#include "foundation/singularheaders_p.h"
#include "tamber/tamber.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Ostrel {
namespace {

// Read for every header line a node reads: the initial-exec model makes
// that one load instead of a call into the dynamic linker.
#if defined(__GNUC__) || defined(__clang__)
thread_local DefectSink *activeSink __attribute__((tls_model("initial-exec"))) = nullptr;
#else
thread_local DefectSink *activeSink = nullptr;
#endif

bool isAfter(const char *a, const char *b)
{
    // Compared as integers because the language does not define an order for pointers into
    // different arrays.
    return reinterpret_cast<std::uintptr_t>(a) > reinterpret_cast<std::uintptr_t>(b);
}

} // namespace

// The sink keeps indexes into the caller's list, not pointers, since an append may move the
// entries. The list must outlive the sink, and no entry may be removed or reordered meanwhile.
DefectSink::DefectSink(QVector<Defect> &defects)
    : m_defects(defects)
    , m_previous(activeSink)
{
    std::fill(std::begin(m_entryOfKind), std::end(m_entryOfKind), -1);
    std::fill(std::begin(m_furthest), std::end(m_furthest), nullptr);
    std::fill(std::begin(m_duplicateEntry), std::end(m_duplicateEntry), -1);
    activeSink = this;
}

DefectSink::~DefectSink()
{
    // Puts the outer sink back, so nested sinks must end in reverse order of creation and on the
    // thread that created them.
    activeSink = m_previous;
}

DefectSink *DefectSink::active()
{
    return activeSink;
}

// Drops only what belongs to one header line. What was seen of singular headers stays, as it
// covers the whole head. beginHeader() calls this only after a line with faults, so whatever fills
// these arrays must also set the flag.
void DefectSink::forgetCurrentHeader()
{
    std::fill(std::begin(m_entryOfKind), std::end(m_entryOfKind), -1);
    std::fill(std::begin(m_furthest), std::end(m_furthest), nullptr);
    m_headerHasDefects = false;
}

void DefectSink::noteSingular(const char *type)
{
    const int singular = singularHeaderIndex(type);
    if (singular >= 0) {
        noteDuplicate(singular);
    }
}

void DefectSink::noteDuplicate(int singular)
{
    // One bit stands for each singular index, so an index must stay below 32. For index 3 the bit
    // is 8: the first copy sets it and returns, the second appends a defect, the third only raises
    // that defect's count.
    const quint32 bit = 1u << singular;
    if (!(m_singularSeen & bit)) {
        m_singularSeen |= bit;
        return;
    }
    // Every further copy counts in the defect of the first duplicate.
    int &entry = m_duplicateEntry[singular];
    if (entry >= 0) {
        m_defects[entry].setCount(m_defects.at(entry).count() + 1);
        return;
    }
    // The size before the append is the index of the new defect.
    entry = m_defects.size();
    m_defects.append(Defect(Defect::DuplicateHeader, Defect::Head, m_offset, QByteArray(m_name, m_nameLength),
                            QStringLiteral("%1 stands more than once in the head, which allows it once; "
                                           "the first one is used")
                                .arg(QString::fromLatin1(singularHeaderType(singular)))));
}

// With faults at bytes 10 and 20, a second pass over both leaves the count at 2, and one at byte
// 30 makes it 3. A null position cannot be compared, so it counts each time and leaves the
// furthest mark alone.
bool DefectSink::countHeaderFault(Defect::Kind kind, const char *at, int occurrences)
{
    const int entry = m_entryOfKind[kind];
    if (entry >= 0) {
        // A byte read again by a grammar that backtracks is not a new fault.
        if (!at || isAfter(at, m_furthest[kind])) {
            m_defects[entry].setCount(m_defects.at(entry).count() + occurrences);
            m_furthest[kind] = at ? at : m_furthest[kind];
        }
        return false;
    }
    m_headerHasDefects = true;
    m_entryOfKind[kind] = m_defects.size();
    m_furthest[kind] = at;
    // The description stays empty here; returning true asks the caller for it, so its text is
    // built once per kind and header.
    Defect defect(kind, Defect::Head, m_offset, QByteArray(m_name, m_nameLength), QString());
    defect.setCount(occurrences);
    m_defects.append(defect);
    return true;
}

void DefectSink::describeHeaderDefect(Defect::Kind kind, const QString &description)
{
    const int entry = m_entryOfKind[kind];
    if (entry >= 0) {
        const Defect &old = m_defects.at(entry);
        // The defect is rebuilt to give it its text, so the count has to be carried over
        // separately.
        Defect described(old.kind(), old.area(), old.offset(), old.header(), description);
        described.setCount(old.count());
        m_defects[entry] = described;
    }
}

bool DefectSink::currentHeaderHasDefects() const
{
    return m_headerHasDefects;
}

void DefectSink::add(const Defect &defect)
{
    m_defects.append(defect);
}

bool DefectSink::countLineWithoutColon()
{
    // beginHeader() resets the index to -1, which ends a run. Three such lines in a row give one
    // defect whose count is raised twice.
    if (m_colonlessEntry < 0) {
        return true;
    }
    m_defects[m_colonlessEntry].setCount(m_defects.at(m_colonlessEntry).count() + 1);
    return false;
}

void DefectSink::addLineWithoutColon(const Defect &defect)
{
    m_colonlessEntry = m_defects.size();
    m_defects.append(defect);
}

bool DefectSink::hasSeenSingular(const char *type) const
{
    const int singular = singularHeaderIndex(type);
    // The sign is tested first, because shifting by a negative index is undefined.
    return singular >= 0 && (m_singularSeen & (1u << singular));
}

int DefectSink::validFieldCount() const
{
    return m_validFields;
}

void DefectSink::countValidField()
{
    ++m_validFields;
}

namespace {

QString brokenWordDescription(const QString &word, Tamber::EncodedWordFault fault)
{
    switch (fault) {
    case Tamber::EncodedWordFault::NotClosed:
        return QStringLiteral("the encoded-word %1 is not closed by \"?=\"; it was kept as text").arg(word);
    case Tamber::EncodedWordFault::UnknownEncoding:
        return QStringLiteral("the encoded-word %1 names an encoding that is neither B nor Q; it was kept as text")
            .arg(word);
    case Tamber::EncodedWordFault::TooLong:
        return QStringLiteral("the encoded-word %1 is longer than 75 characters").arg(word);
    case Tamber::EncodedWordFault::SplitCharacter:
        return QStringLiteral("the encoded-word %1 ends inside a character that the next word completes; the "
                              "words were joined").arg(word);
    case Tamber::EncodedWordFault::BadEncodedText:
    case Tamber::EncodedWordFault::None:
        break;
    }
    return QStringLiteral("the encoded-word %1 holds text that its encoding does not allow").arg(word);
}

// Forwards what RFC 2047 decoding finds to the sink of the thread.
class SinkObserver : public Tamber::RFC2047Observer
{
public:
    void unencodedText(const char *first, int count, const QByteArray &charset) override
    {
        // The first byte serves as the position and as the example in the text, while the whole
        // run is added to the count.
        recordHeaderDefect(
            Defect::UnencodedEightBitHeader, first,
            [&] {
                return QStringLiteral("the value holds 8-bit bytes that no encoded-word carries (the first %1); "
                                      "they were read as %2")
                    .arg(hexByte(static_cast<unsigned char>(*first)), QString::fromLatin1(charset));
            },
            count);
    }

    void brokenWord(const char *word, const char *end, Tamber::EncodedWordFault fault) override
    {
        recordBrokenEncodedWord(word, end, fault);
    }

    void unknownCharset(const char *word, const char *end, const QByteArray &charset) override
    {
        recordUnknownWordCharset(word, end, charset);
    }
};

} // namespace

// The observer holds no sink; each call looks up the innermost one of its thread at that moment.
Tamber::RFC2047Observer *headerDefectObserver()
{
    static SinkObserver observer; // stateless: shared by every thread
    return DefectSink::active() ? &observer : nullptr;
}

void recordBrokenEncodedWord(const char *word, const char *end, Tamber::EncodedWordFault fault)
{
    // The start of the word is the position, so decoding the same word again adds nothing. A later
    // broken word in the header raises the count, but the text still describes the first.
    recordHeaderDefect(Defect::BrokenEncodedWord, word,
                       [&] { return brokenWordDescription(quotedExcerpt(word, end), fault); });
}

void recordUnknownWordCharset(const char *word, const char *end, const QByteArray &charset)
{
    recordHeaderDefect(Defect::UnknownCharset, word, [&] {
        // Both excerpts go into one arg() call, so a "%2" inside the quoted word is not taken for
        // a placeholder.
        return QStringLiteral("the encoded-word %1 names the unknown charset %2; it was kept as text")
            .arg(quotedExcerpt(word, end), quotedExcerpt(charset.constBegin(), charset.constEnd()));
    });
}

bool currentHeaderHasDefects()
{
    const DefectSink *sink = DefectSink::active();
    return sink && sink->currentHeaderHasDefects();
}

QString hexByte(unsigned char byte)
{
    // Upper case is applied before the prefix is joined, and one digit is padded: 10 gives "0x0A".
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString quotedExcerpt(const char *begin, const char *end, int limit)
{
    QString text = QStringLiteral("\"");
    int shown = 0;
    for (const char *p = begin; p != end; ++p, ++shown) {
        // Tested before a byte is added, so with a limit of 40, 40 bytes appear whole and 41 give
        // 40 and the dots. A byte shown as hex counts as one, though it takes six characters.
        if (shown == limit) {
            text += QStringLiteral("...");
            break;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) {
            text += QLatin1Char(char(c));
        } else {
            text += QLatin1Char('<') + hexByte(c) + QLatin1Char('>');
        }
    }
    return text + QLatin1Char('"');
}

} // namespace Ostrel
