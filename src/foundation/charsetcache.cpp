#include "foundation/charsetcache_p.h"

#include <QHash>

#include <mutex>
#include <shared_mutex>

namespace Ostrel {
namespace {

// Past this many distinct names the cache stops growing: hostile input
// that names a fresh charset in every header must not exhaust memory.
constexpr int maximumCachedNames = 1024;

// The upper case of Qt 5's QByteArray::toUpper(): Latin-1 letters too (Qt 6
// folds ASCII only), so that a name and its stored spelling always fold
// alike, whichever Qt the library is built with.
inline unsigned char foldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    return c;
}

// A charset name as hash key, hashed and compared without regard to case.
struct CaseInsensitiveName {
    QByteArray name;
};

bool operator==(const CaseInsensitiveName &a, const CaseInsensitiveName &b)
{
    const int size = a.name.size();
    if (size != b.name.size()) {
        return false;
    }
    const auto *pa = reinterpret_cast<const unsigned char *>(a.name.constData());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.name.constData());
    for (int i = 0; i < size; ++i) {
        if (pa[i] != pb[i] && foldCase(pa[i]) != foldCase(pb[i])) {
            return false;
        }
    }
    return true;
}

uint qHash(const CaseInsensitiveName &key, uint seed = 0)
{
    // FNV-1a over the folded bytes
    uint h = 2166136261u ^ seed;
    const auto *p = reinterpret_cast<const unsigned char *>(key.name.constData());
    for (int i = 0, size = key.name.size(); i < size; ++i) {
        h = (h ^ foldCase(p[i])) * 16777619u;
    }
    return h;
}

QByteArray upperCased(const QByteArray &name)
{
    QByteArray result(name);
    char *p = result.data();
    for (int i = 0, size = result.size(); i < size; ++i) {
        p[i] = static_cast<char>(foldCase(static_cast<unsigned char>(p[i])));
    }
    return result;
}

// The names that most mail carries, kept as static data: copying one
// touches no reference count, which threads that read at once would
// otherwise all write to, and finding one takes no lock.
QByteArray commonCharsetName(const QByteArray &name)
{
    static const QByteArray common[] = {
        QByteArrayLiteral("ISO-8859-1"),   QByteArrayLiteral("UTF-8"),        QByteArrayLiteral("US-ASCII"),
        QByteArrayLiteral("ISO-8859-15"),  QByteArrayLiteral("WINDOWS-1252"), QByteArrayLiteral("ISO-8859-2"),
        QByteArrayLiteral("WINDOWS-1251"), QByteArrayLiteral("KOI8-R"),       QByteArrayLiteral("ISO-2022-JP"),
        QByteArrayLiteral("SHIFT_JIS"),    QByteArrayLiteral("EUC-JP"),       QByteArrayLiteral("EUC-KR"),
        QByteArrayLiteral("GB2312"),       QByteArrayLiteral("GBK"),          QByteArrayLiteral("BIG5"),
    };
    for (const QByteArray &known : common) {
        if (CaseInsensitiveName{known} == CaseInsensitiveName{name}) {
            return known;
        }
    }
    return QByteArray();
}

// The process-wide cache of the other names, shared by every content tree.
class CharsetCache
{
public:
    QByteArray intern(const QByteArray &name)
    {
        const QByteArray common = commonCharsetName(name);
        if (!common.isNull()) {
            return common;
        }
        const CaseInsensitiveName key{name};
        {
            std::shared_lock<std::shared_mutex> locker(m_lock);
            const auto it = m_entries.constFind(key);
            if (it != m_entries.constEnd()) {
                return it.value();
            }
        }
        QByteArray upper = upperCased(name);
        std::unique_lock<std::shared_mutex> locker(m_lock);
        // another thread may have stored it meanwhile
        const auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd()) {
            return it.value();
        }
        if (m_entries.size() >= maximumCachedNames) {
            return upper;
        }
        m_entries.insert(CaseInsensitiveName{upper}, upper);
        return upper;
    }

private:
    // Lookups, the common case, share the lock; only a new name writes.
    std::shared_mutex m_lock;
    QHash<CaseInsensitiveName, QByteArray> m_entries;
};

Q_GLOBAL_STATIC(CharsetCache, charsetCache)

} // namespace

QByteArray internCharsetName(const QByteArray &name)
{
    CharsetCache *cache = charsetCache();
    if (!cache) { // only during process exit
        return upperCased(name);
    }
    return cache->intern(name);
}

QByteArray defaultCharsetName()
{
    // Static data, as internCharsetName() gives it: every header asks.
    return QByteArrayLiteral("ISO-8859-1");
}

} // namespace Ostrel
