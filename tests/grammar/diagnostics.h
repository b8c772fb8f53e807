// Captures the library's debug diagnostics while a test row runs.
#ifndef OSTREL_TESTS_GRAMMAR_DIAGNOSTICS_H
#define OSTREL_TESTS_GRAMMAR_DIAGNOSTICS_H

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

class DiagnosticsCapture
{
public:
    DiagnosticsCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("ostrel.debug=true"));
        // The list is shared by all captures and outlives them, so it is emptied before the
        // handler goes in. Use one capture at a time.
        messages().clear();
        m_previous = qInstallMessageHandler(&DiagnosticsCapture::collect);
    }
    ~DiagnosticsCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // A copy would put the previous message handler back a second time.
    DiagnosticsCapture(const DiagnosticsCapture &) = delete;
    DiagnosticsCapture &operator=(const DiagnosticsCapture &) = delete;

    // The messages of the "ostrel" category, in order.
    QStringList all() const { return messages(); }

    // The messages that contain `text`.
    QStringList matching(const QString &text) const { return messages().filter(text); }

    bool contains(const QString &text) const { return !matching(text).isEmpty(); }

private:
    static QStringList &messages()
    {
        // The message handler is a plain function without an object, so the list it appends to has
        // to be static.
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The category may be null and is tested first. Messages of other categories are dropped,
        // not passed on to the previous handler.
        if (context.category && QLatin1String(context.category) == QLatin1String("ostrel")) {
            messages().append(message);
        }
    }

    QtMessageHandler m_previous = nullptr;
};

#endif
