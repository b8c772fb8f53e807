// Collects the messages of the library's logging category during a test.
#ifndef OSTREL_TESTS_MESSAGECAPTURE_H
#define OSTREL_TESTS_MESSAGECAPTURE_H

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Capturing lasts as long as the object lives. Qt takes a plain function as message handler, so
// the list is static and shared: a second instance would empty the list of the first.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Debug output has to be enabled by rule, or it may not reach the handler at all.
        QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debug=true"));
        // The list outlives each instance, so messages of an earlier test are dropped here.
        messages().clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // Every captured message as "<level> <text>", level "debug" or "warning".
    QStringList all() const { return messages(); }

    bool contains(const QString &level, const QString &text) const
    {
        for (const QString &m : messages()) {
            if (m.startsWith(level + QLatin1Char(' ')) && m.contains(text)) {
                return true;
            }
        }
        return false;
    }

private:
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        // Messages of other categories are swallowed, not passed on to the previous handler.
        if (qstrcmp(context.category, "ostrel") != 0) {
            return;
        }
        const char *level = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
        messages().append(QLatin1String(level) + QLatin1Char(' ') + msg);
    }

    QtMessageHandler m_previous = nullptr;
};

#endif
