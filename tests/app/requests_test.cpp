// The session's requests to the converter, from several owners at once, over a
// pseudo-terminal where the test answers as the converter would, on the fake clock.
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <set>

#include "engine/settings_editor.h"
#include "harness.h"
#include "settings/catalogue.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;
using qm03::ConverterRequest;
using Result = qm03::RequestOutcome::Result;

namespace {

const QByteArray type5Frame = QByteArray::fromHex("050830392EE003E800640A0D");

// What a request sent to the converter says: "r29", "w41=14400".
QString requestText(const QByteArray& bytes) {
    const int address = static_cast<unsigned char>(bytes[0]);
    if (bytes[1] == 0) return QStringLiteral("r%1").arg(address);
    const int value = (static_cast<unsigned char>(bytes[2]) << 8) | static_cast<unsigned char>(bytes[3]);
    return QStringLiteral("w%1=%2").arg(address).arg(value);
}

// The converter's end of the line: a data frame at a time, an answer to every read
// (unless told to lose one), and an EEPROM that takes the writes.
class Converter {
public:
    Converter(PseudoTerminal& line, Session& session, qm03::ManualClock& clock)
        : line_(line), clock_(clock), frames_(&session, &Session::dataFrameReceived),
          answers_(&session, &Session::settingReceived) {}

    std::map<int, int> eeprom{{29, 42}, {78, 124}, {41, 14300}};
    std::set<int> loseNextAnswer;
    QStringList heard;  // every request, in order

    // 100 ms pass, a data frame goes in, and what the program sent is answered.
    void talk() {
        clock_.advanceMilliseconds(100);
        const qsizetype before = frames_.size();
        line_.send(type5Frame);
        QTRY_VERIFY_WITH_TIMEOUT(frames_.size() > before, 3000);
        const QByteArray sent = line_.received().mid(taken_);
        taken_ += sent.size();
        for (qsizetype at = 0; at + 3 < sent.size();) {
            const qsizetype length = sent[at + 1] == 0 ? 4 : 6;
            const QByteArray request = sent.mid(at, length);
            at += length;
            heard << requestText(request);
            const int address = static_cast<unsigned char>(request[0]);
            if (request[1] != 0) {
                eeprom[address] = ((static_cast<unsigned char>(request[2]) << 8) | static_cast<unsigned char>(request[3]));
                continue;
            }
            if (loseNextAnswer.erase(address) > 0) continue;
            const int value = eeprom.count(address) ? eeprom[address] : 0;
            const qsizetype answered = answers_.size();
            const char answer[] = {char(address), 2, char(value >> 8), char(value & 0xFF), 0x0A, 0x0D};
            line_.send(QByteArray(answer, sizeof answer));
            QTRY_VERIFY_WITH_TIMEOUT(answers_.size() > answered, 3000);
        }
    }

private:
    PseudoTerminal& line_;
    qm03::ManualClock& clock_;
    QSignalSpy frames_;
    QSignalSpy answers_;
    qsizetype taken_ = 0;
};

// Who was told what: "r29 answered 42", "r31 no answer".
struct Told {
    QStringList lines;
    Session::RequestDone note(const QString& who) {
        return [this, who](const qm03::RequestOutcome& o) {
            const QString what = o.request.kind == ConverterRequest::Kind::Read
                                     ? QStringLiteral("r%1").arg(o.request.address)
                                     : QStringLiteral("w%1=%2").arg(o.request.address).arg(o.request.value);
            const QString result = o.result == Result::Answered ? QStringLiteral("answered %1").arg(o.value)
                                   : o.result == Result::Sent   ? QStringLiteral("sent")
                                                                : QStringLiteral("no answer");
            lines << who + ' ' + what + ' ' + result;
        };
    }
};

struct Bench {
    PseudoTerminal line;
    SessionHarness harness{{line.path()}};
    Session& session = harness.session;
    Converter converter{line, session, harness.clock};
    qm03engine::SettingsEditor editor{session, qm03::builtInCatalogue()};
    Bench() {
        connectSilently(session);
        converter.talk();
    }

    // Types `value` into the row of `address` and writes it, a write step every 600 ms
    // (six frames); true once the sequence has finished.
    bool write(qm03::i64 address, const QString& value) {
        editor.type(row(address), value);
        editor.startWrite();
        timer(editor, "writeTimer").stop();  // the test steps it
        QSignalSpy finished(&editor, &qm03engine::SettingsEditor::writeFinished);
        for (int frame = 0; frame < 60 && finished.isEmpty(); ++frame) {
            if (frame % 6 == 0) tick(editor, "writeStep");
            converter.talk();
        }
        return finished.size() == 1;
    }
    int row(qm03::i64 address) const { return static_cast<int>(*editor.table().rowOf(address)); }
    const std::optional<std::string>& refusedMark(qm03::i64 address) const {
        return editor.table().row(static_cast<std::size_t>(row(address))).refusedWrite;
    }
};

}  // namespace

class RequestsTest : public QObject {
    Q_OBJECT
private slots:
    void ownersAreServedInTurnAndAReadWantedTwiceIsAskedOnce();
    void aLostAnswerIsToldAndFreesTheConverterForTheNext();
    void writeSequenceDuringIdentityRequestsAfterAReplugIsNotMarkedRefused();
    void aLostReadBackIsAskedForAgain();
};

void RequestsTest::ownersAreServedInTurnAndAReadWantedTwiceIsAskedOnce() {
    Bench b;
    QVERIFY(b.line.ok());
    Told told;
    QObject publisher, settingsPage;
    auto gone = std::make_unique<QObject>();
    b.session.request(&publisher, ConverterRequest::read(29), told.note("publisher"));
    b.session.request(&settingsPage, ConverterRequest::write(41, 14400), told.note("page"));
    b.session.request(&settingsPage, ConverterRequest::read(29), told.note("page"));
    b.session.request(gone.get(), ConverterRequest::read(30), told.note("gone"));
    b.session.request(&settingsPage, ConverterRequest::read(41), told.note("page"));
    gone.reset();  // its request is dropped before it goes out
    for (int i = 0; i < 8; ++i) b.converter.talk();

    QCOMPARE(b.converter.heard, QStringList({"r29", "w41=14400", "r41"}));
    QCOMPARE(told.lines, QStringList({"publisher r29 answered 42", "page r29 answered 42", "page w41=14400 sent",
                                      "page r41 answered 14400"}));
    QCOMPARE(b.session.requestsWaiting(), std::size_t{0});
}

void RequestsTest::aLostAnswerIsToldAndFreesTheConverterForTheNext() {
    Bench b;
    Told told;
    QObject owner;
    b.converter.loseNextAnswer = {30};
    b.session.request(&owner, ConverterRequest::read(30), told.note("owner"));
    b.session.request(&owner, ConverterRequest::read(41), told.note("owner"));
    // The answer is waited for 400 ms: four frames.
    for (int i = 0; i < 4; ++i) b.converter.talk();
    QCOMPARE(b.converter.heard, QStringList({"r30"}));
    QCOMPARE(told.lines, QStringList());
    for (int i = 0; i < 3; ++i) b.converter.talk();
    QCOMPARE(b.converter.heard, QStringList({"r30", "r41"}));
    QCOMPARE(told.lines, QStringList({"owner r30 no answer", "owner r41 answered 14300"}));

    // A converter that falls silent keeps nobody waiting.
    b.session.request(&owner, ConverterRequest::read(30), told.note("owner"));
    b.session.request(&owner, ConverterRequest::read(31), told.note("owner"));
    b.harness.clock.advanceMilliseconds(2100);
    tick(b.session, "refreshTick");
    QCOMPARE(told.lines.mid(2), QStringList({"owner r30 no answer", "owner r31 no answer"}));
    QVERIFY(!b.session.isLive());
}

void RequestsTest::writeSequenceDuringIdentityRequestsAfterAReplugIsNotMarkedRefused() {
    Bench b;
    QObject publisher;
    b.session.wantIdentity(&publisher);  // asks at once: 29, then 78
    QVERIFY(b.write(41, QStringLiteral("14400")));
    QCOMPARE(b.converter.heard, QStringList({"r29", "r78", "w41=14400", "r41"}));
    QCOMPARE(b.editor.writeResults(), (std::vector<qm03engine::VerifiedWrite>{{41, 14400, 14400}}));
    QCOMPARE(b.refusedMark(41), std::nullopt);
    QCOMPARE(b.session.status().serialNumber, std::optional<qm03::i64>(42));
    QCOMPARE(b.session.status().firmwareVersion, std::optional<qm03::i64>(124));
}

void RequestsTest::aLostReadBackIsAskedForAgain() {
    Bench b;
    b.converter.loseNextAnswer = {41};
    QVERIFY(b.write(41, QStringLiteral("14400")));
    QCOMPARE(b.converter.heard, QStringList({"w41=14400", "r41", "r41"}));
    QCOMPARE(b.editor.writeResults(), (std::vector<qm03engine::VerifiedWrite>{{41, 14400, 14400}}));
    QCOMPARE(b.refusedMark(41), std::nullopt);
}

QTEST_MAIN(RequestsTest)
#include "requests_test.moc"
