#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// What the bridge itself fails with: domain "BrovikBridge", a code (401 no token, 400 bad
// path, 502 no HTTP answer, else the HTTP status) and an English message.
class BrovikBridgeError : public std::exception {
public:
    BrovikBridgeError(int code, QString message);

    static QString domain();
    int code() const { return m_code; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_message;
    QByteArray m_what;
};

// Client of the suite's agent browser, which serves a small token-protected HTTP interface on
// 127.0.0.1. Holds only its port and settings folder: the token is read from the folder on
// every call, never kept or logged. Usable from any thread; each call blocks its caller until
// the answer or its time-out. Calls fail with BrovikBridgeError, or VantoHTTPError when no
// answer came.
class BrovikBridge {
public:
    static constexpr quint16 defaultPort = 47891;

    // No folder: ~/.brovik.
    explicit BrovikBridge(quint16 port = defaultPort, const std::optional<QString> &baseDirectory = std::nullopt);
    static const BrovikBridge &shared();

    quint16 port() const { return m_port; }
    QString baseDirectory() const { return m_baseDirectory; }
    QString tokenFilePath() const;

    // The file's trimmed text when it has more than 15 characters, and only from a regular
    // file of this user that no one else may read or write.
    std::optional<QString> readToken() const;

    struct Health {
        bool running = false;
        std::optional<QString> version;
    };
    // Needs no token; never fails.
    Health checkHealth() const;

    // `path` with or without its leading "/"; `method` as given; a body is sent with every
    // method but "GET". A 2xx reply's JSON object (empty when the body is not one).
    QJsonObject call(const QString &path, const QString &method, const std::optional<QJsonObject> &body,
                     double timeoutSeconds) const;

    // Opens the address in a throw-away agent and returns the page's text; the agent is then
    // released (profile deleted) in the background.
    QString ephemeralWebLookup(const QString &url, const QString &agentId) const;
    // Whether the browser opened the link; never fails.
    bool openExternalLink(const QString &url, const QString &agentId, bool bringToFront) const;

private:
    void releaseInBackground(const QString &agentId) const;

    quint16 m_port;
    QString m_baseDirectory;
};
