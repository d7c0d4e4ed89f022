// SIGINT, SIGTERM and SIGHUP as Qt signals: the handler only writes the signal's number
// into a pipe, and the event loop reads it, so the program ends between two of its
// own steps (a CSV line is written whole or not at all, the port is closed).
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qm03engine {

class SignalWatch : public QObject {
    Q_OBJECT
public:
    explicit SignalWatch(QObject* parent = nullptr);
    ~SignalWatch() override;

signals:
    void received(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qm03engine
