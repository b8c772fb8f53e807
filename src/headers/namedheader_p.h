// Definitions shared by the named header classes.
#ifndef OSTREL_HEADERS_NAMEDHEADER_P_H
#define OSTREL_HEADERS_NAMEDHEADER_P_H

// The name of a header class, as type() and staticType() return it.
#define OSTREL_HEADER_TYPE(Class, Name) \
    const char *Class::staticType() { return Name; } \
    const char *Class::type() const { return staticType(); }

// A named header that adds nothing to its base but its name: the base's
// constructor creates the private data and the base frees it.
#define OSTREL_NAMED_HEADER(Class, Name) \
    Class::Class() = default; \
    Class::~Class() = default; \
    OSTREL_HEADER_TYPE(Class, Name)

#endif
