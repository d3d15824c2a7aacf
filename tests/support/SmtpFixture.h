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

// aiosmtpd on 127.0.0.1 at a free port, for the life of the object.
class SmtpServer {
public:
    SmtpServer(const std::string& mode, const std::string& out) : port_(FreePort()) {
        process_.start("/usr/bin/python3", {SV_MAIL_FIXTURE, QString::number(port_),
                                            QString::fromStdString(mode), QString::fromStdString(out)});
        ready_ = process_.waitForStarted(10000) && process_.waitForReadyRead(20000) &&
                 process_.readAllStandardOutput().contains("READY");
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
    quint16 port_;
    QProcess process_;
    bool ready_ = false;
};

}  // namespace sv
