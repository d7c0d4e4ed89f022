/*
 * Wraps one engine Session with a single-shot --timeout deadline. The deadline runs from start()
 * until the first data frame, and again during awaitAnswers() or the job's restartDeadline().
 * awaitAnswers() skips settings addresses that have already answered, reads the missing ones and
 * asks again after each lost read until all have arrived. awaitGeneration_ is bumped by each new
 * wait, by its completion and by shutDown(), so replies and retries left over from an older wait
 * are dropped.
 */
#include "cli/converter_unit.h"

#include "engine/settings_editor.h"
#include "link/request_queue.h"

namespace qm03cli {

ConverterUnit::ConverterUnit(QString device, int logPosition, qm03engine::Services services, bool factoryMode,
                             std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent),
      device_(std::move(device)),
      logPosition_(logPosition),
      session_(std::make_unique<qm03engine::Session>(std::move(services), factoryMode)) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(static_cast<int>(timeout.count()));
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Set only if no frame ever came, so a later wait's deadline does not mark a unit that has
        // answered as timed out.
        if (!answered_) timedOut_ = true;
        emit deadlinePassed();
    });
    using qm03engine::Session;
    connect(session_.get(), &Session::noticed, this, &ConverterUnit::noticed);
    connect(session_.get(), &Session::stateChanged, this, &ConverterUnit::stateChanged);
    connect(session_.get(), &Session::dataFrameReceived, this, &ConverterUnit::dataFrameReceived);
    // Every setting answer counts, whether or not a wait asked for it, so a later awaitAnswers()
    // skips that address.
    connect(session_.get(), &Session::settingReceived, this,
            [this](int address, qint64) { answeredAddresses_.insert(address); });
}

ConverterUnit::~ConverterUnit() = default;

void ConverterUnit::start() {
    deadline_.start();
    session_->connectTo(device_, logPosition_);
}

void ConverterUnit::reopen() {
    // Does nothing after shutDown() or when the session is not Disconnected.
    if (!shutDown_ && session_->state() == qm03engine::ConnectionState::Disconnected) {
        session_->connectTo(device_, logPosition_);
    }
}

void ConverterUnit::shutDown() {
    shutDown_ = true;
    ++awaitGeneration_;
    deadline_.stop();
    session_->shutDown();
}

void ConverterUnit::dataFrameReceived(int type) {
    // Only the frames of types 1 and 2 tell the protocol version.
    if ((type == 1 || type == 2) && !protocolKnown_) {
        protocolKnown_ = true;
        emit protocolLearned();
    }
    if (answered_) return;
    answered_ = true;
    timedOut_ = false;
    deadline_.stop();
    emit firstAnswer();
}

void ConverterUnit::awaitAnswers(const QList<int>& addresses, std::function<void()> then) {
    // Bumping the generation drops any retries still pending from an earlier wait.
    ++awaitGeneration_;
    missing_.clear();
    for (int address : addresses) {
        if (!answeredAddresses_.contains(address)) missing_.insert(address);
    }
    // When every address has already answered, `then` runs at once and no deadline starts.
    if (missing_.isEmpty()) {
        then();
        return;
    }
    afterAnswers_ = std::move(then);
    deadline_.start();
    // In the order given; the session sends them one at a time.
    QSet<int> asked;
    for (int address : addresses) {
        if (missing_.contains(address) && !asked.contains(address)) {
            asked.insert(address);
            askUntilAnswered(address);
        }
    }
}

void ConverterUnit::askUntilAnswered(int address) {
    // A reply or retry that arrives after shutDown(), after completion or during a newer wait sees
    // a different generation and is ignored.
    const int generation = awaitGeneration_;
    session_->request(this, qm03::ConverterRequest::read(address),
                      [this, address, generation](const qm03::RequestOutcome& outcome) {
                          if (generation != awaitGeneration_) return;
                          if (outcome.result != qm03::RequestOutcome::Result::Answered) {
                              // Lost on the line, or the converter fell silent: ask again
                              // while --timeout lasts.
                              QTimer::singleShot(qm03engine::SettingsEditor::readPeriod, this, [this, address, generation] {
                                  if (generation == awaitGeneration_) askUntilAnswered(address);
                              });
                              return;
                          }
                          missing_.remove(address);
                          if (!missing_.isEmpty()) return;
                          deadline_.stop();
                          ++awaitGeneration_;
                          // Moved out before the call, so afterAnswers_ is empty and `then` may
                          // itself start a new awaitAnswers().
                          std::function<void()> then = std::move(afterAnswers_);
                          then();
                      });
}

}  // namespace qm03cli
