// A local SMTP server for the mail tests (aiosmtpd run by the system's python3 on a free
// loopback port) and the Qt application object the network classes need.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>

#include <string>

namespace sv {

inline void EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "mail_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

inline quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// aiosmtpd on 127.0.0.1, for the life of the object. The server picks its free port itself and
// says which on its READY line: a port picked here could be taken by a parallel test before
// the server binds it.
class SmtpServer {
public:
    SmtpServer(const std::string& mode, const std::string& out) {
        process_.start("/usr/bin/python3", {SV_MAIL_FIXTURE, QString::fromStdString(mode), QString::fromStdString(out)});
        bool started = process_.waitForStarted(10000);
        while (started && !process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
        if (words.size() == 2 && words[0] == "READY") port_ = words[1].toUShort(&ready_);
        if (!ready_) ADD_FAILURE() << "the SMTP fixture did not start: " << process_.readAllStandardError().toStdString();
    }
    ~SmtpServer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    quint16 port() const { return port_; }
    bool ready() const { return ready_; }

private:
    quint16 port_ = 0;
    QProcess process_;
    bool ready_ = false;
};

}  // namespace sv
