// Whether the thread is reading a message: what reading does to the
// header objects and nodes it builds (a media type it must assume, a tree
// it makes of the files in a text body) is no change of the message, and
// leaves what is written back as it was read.
#ifndef OSTREL_READINGSCOPE_P_H
#define OSTREL_READINGSCOPE_P_H

namespace Ostrel {

/**
 * Marks the thread as reading for as long as it lives; scopes nest. The
 * setters of headers and nodes called meanwhile record no change of the
 * program's: a header keeps the bytes it was read from.
 */
class ReadingScope
{
public:
    ReadingScope();
    ~ReadingScope();
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;

    /** Whether a scope is open on this thread. */
    static bool isReading();
};

} // namespace Ostrel

#endif
