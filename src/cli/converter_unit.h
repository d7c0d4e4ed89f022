// One converter of a qm03 job: its port, its engine session, and the waits for its
// answers within --timeout. Each converter of a run has its own, so that a silent or
// unplugged one never holds up another; the job says what each report means.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "engine/services.h"
#include "engine/session.h"

namespace qm03cli {

class ConverterUnit : public QObject {
    Q_OBJECT
public:
    // `logPosition` numbers its status log's file.
    ConverterUnit(QString device, int logPosition, qm03engine::Services services, bool factoryMode,
                  std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~ConverterUnit() override;

    const QString& device() const { return device_; }
    int logPosition() const { return logPosition_; }
    qm03engine::Session& session() { return *session_; }
    const qm03engine::Session& session() const { return *session_; }

    // Opens the port and starts --timeout.
    void start();
    // Closes the port for good; nothing is reported after it.
    void shutDown();
    // Tries again to open a port that could not be opened.
    void reopen();

    // A data frame came since the port was opened.
    bool answered() const { return answered_; }
    // A frame of type 1 or 2 told the protocol version.
    bool protocolKnown() const { return protocolKnown_; }
    // --timeout ran out before the first frame.
    bool timedOut() const { return timedOut_; }

    // --timeout again, for a wait of the job's; stopDeadline() ends it.
    void restartDeadline() { deadline_.start(); }
    void stopDeadline() { deadline_.stop(); }

    // Asks for each of `addresses` that has not answered since clearAnswers(), again
    // whenever an answer is lost, then runs `then`; the converter is given --timeout.
    void awaitAnswers(const QList<int>& addresses, std::function<void()> then);
    void clearAnswers() { answeredAddresses_.clear(); }

signals:
    // The first data frame: the command can run on this converter.
    void firstAnswer();
    // The protocol version became known.
    void protocolLearned();
    // --timeout ran out, before the first frame or while answers were awaited.
    void deadlinePassed();
    void noticed(const qm03engine::Notice& notice);
    void stateChanged(qm03engine::ConnectionState state);

private:
    void dataFrameReceived(int type);
    void askUntilAnswered(int address);

    QString device_;
    int logPosition_;
    std::unique_ptr<qm03engine::Session> session_;
    bool answered_ = false;
    bool protocolKnown_ = false;
    bool timedOut_ = false;
    bool shutDown_ = false;
    // Settings responses since the last clearAnswers().
    QSet<int> answeredAddresses_;
    // What awaitAnswers() still waits for, and what runs then.
    QSet<int> missing_;
    std::function<void()> afterAnswers_;
    int awaitGeneration_ = 0;
    QTimer deadline_;
};

}  // namespace qm03cli
