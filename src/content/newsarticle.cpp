// A news article (RFC 5536) and its header shortcuts.
#include <ostrel/content.h>

namespace Ostrel {

NewsArticle::NewsArticle() = default;

NewsArticle::~NewsArticle() = default;

QByteArray NewsArticle::assembleHeaders()
{
    // Lines comes with the headers every message gets; see Message.
    return Message::assembleHeaders();
}

Headers::Lines *NewsArticle::lines(bool create)
{
    return header<Headers::Lines>(create);
}

Headers::Control *NewsArticle::control(bool create)
{
    return header<Headers::Control>(create);
}

Headers::Supersedes *NewsArticle::supersedes(bool create)
{
    return header<Headers::Supersedes>(create);
}

Headers::MailCopiesTo *NewsArticle::mailCopiesTo(bool create)
{
    return header<Headers::MailCopiesTo>(create);
}

Headers::Newsgroups *NewsArticle::newsgroups(bool create)
{
    return header<Headers::Newsgroups>(create);
}

Headers::FollowUpTo *NewsArticle::followUpTo(bool create)
{
    return header<Headers::FollowUpTo>(create);
}

} // namespace Ostrel
