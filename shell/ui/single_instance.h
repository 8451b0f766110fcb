#pragma once
// One instance of the program per settings store: the first start listens on a local socket;
// a later start finds it there and, unless the first is waiting for a program it launched, asks
// it to bring its window up.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace quenby {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's name follows the settings file, so that separate stores (tests, the demo
    // collection) are separate programs.
    static QString ServerName();

    // True when another instance answers on the socket.
    static bool OtherInstanceRunning();
    // Tells the other instance to raise its window; false when it could not be told.
    static bool RaiseOtherInstance();

    // Starts listening; a stale socket left by a crashed instance is removed first. False when
    // the name is held by a live instance: of two that listen at the same moment one gets it.
    bool Listen();
    void Close();
    bool IsListening() const { return m_server.isListening(); }

    // Called when a later start asks for the window.
    std::function<void()> onRaise;

private:
    void Accept();
    QLocalServer m_server;
};

} // namespace quenby
