// Publishing and the Trends window through the window, which loads their plugins: those
// of the build tree, or a folder of the test's where they are missing or broken. A
// plugin and its libraries are loaded only once the feature is first needed; a feature
// whose plugin cannot be loaded says why where the user looks, and the rest works.
// This program is a plugin host, as qm03-diagnostic is; the settings live in a folder of
// the test's and the session bus is a private one, without a keyring.
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/menu_bar.h"
#include "app/publishing.h"
#include "app/publishing_dialog.h"
#include "app/fault_alerts.h"
#include "app/trends_window.h"
#include "harness.h"
#include "private_session_bus.h"
#include "trend_fixtures.h"

namespace qm03app::test {

namespace {

const QString builtPlugins = QStringLiteral(QM03_PLUGINS_DIR);

// The plugins, and the libraries only they need, found in this process's memory map.
QStringList loadedOnDemand() {
    static const QStringList names = {
        QStringLiteral("qm03-publishing.so"), QStringLiteral("libmosquitto.so"), QStringLiteral("libssl.so"),
        QStringLiteral("libQt6Network.so"),   QStringLiteral("libqt6keychain.so"), QStringLiteral("qm03-trends.so"),
        QStringLiteral("libQt6Charts.so"),    QStringLiteral("libQt6OpenGL.so"),
    };
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("no /proc/self/maps")};
    QStringList mapped;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        mapped << QFileInfo(QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1))).fileName();
    }
    QStringList found;
    for (const QString& name : names) {
        const auto isIt = [&name](const QString& file) { return file.startsWith(name); };
        if (std::any_of(mapped.begin(), mapped.end(), isIt)) found << name;
    }
    return found;
}

void save(const PublishingSettings& settings) {
    QSettings stored;
    settings.save(stored);
}

PublishingSettings signalKTo(const QString& address) {
    PublishingSettings s;
    s.signalKOn = true;
    s.signalKAddress = address;
    return s;
}

template <typename Control>
Control* field(QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (!control) qFatal("no field named %s", name);
    return control;
}

PublishingDialog& openPublishingDialog(MainWindow& window) {
    window.menus().publishingAction->trigger();
    if (!QTest::qWaitFor([&window] { return window.publishingDialog() && window.publishingDialog()->isVisible(); })) {
        qFatal("the Publishing dialog did not open");
    }
    return *window.publishingDialog();
}

void pressOk(QDialog& dialog) { dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

}  // namespace

class PluginsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // First: once loaded, a plugin stays for the rest of the process.
    void eachPluginIsLoadedWhenItsFeatureIsFirstNeeded();
    void unavailableFeaturesSayWhy_data();
    void unavailableFeaturesSayWhy();
    void savedPublishingStartsWithTheWindow();
    void theFileMenuOpensTheDialogAndShowsTheState();
    void settingsSavedOffShowInTheDialogAsSaved_data();
    void settingsSavedOffShowInTheDialogAsSaved();
    void menusReachTheTrendsWindow();

private:
    TestDesktop desktop_;
};

void PluginsTest::initTestCase() {
    QVERIFY(desktop_.setUp());
    for (const char* plugin : {"qm03-publishing.so", "qm03-trends.so"}) {
        QVERIFY2(QFileInfo::exists(builtPlugins + QLatin1Char('/') + QLatin1String(plugin)), plugin);
    }
}

void PluginsTest::init() { QSettings().clear(); }

void PluginsTest::eachPluginIsLoadedWhenItsFeatureIsFirstNeeded() {
    WindowHarness h({}, "/nonexistent-resources", builtPlugins);
    MainWindow& w = h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.startSavedPublishing();
    QCOMPARE(loadedOnDemand(), QStringList());
    // The alerts are on by default, and need no plugin.
    QVERIFY(w.faultAlerts().isEnabled());
    QCOMPARE(w.menus().publishingStatusAction->text(), QStringLiteral("not publishing"));

    w.menus().trendsAction->trigger();
    QVERIFY(w.trends() && w.trends()->isVisible());
    QCOMPARE(loadedOnDemand(), QStringList({QStringLiteral("qm03-trends.so"), QStringLiteral("libQt6Charts.so"),
                                            QStringLiteral("libQt6OpenGL.so")}));

    openPublishingDialog(w).reject();
    QCOMPARE(loadedOnDemand(), QStringList({QStringLiteral("qm03-publishing.so"), QStringLiteral("libmosquitto.so"),
                                            QStringLiteral("libssl.so"), QStringLiteral("libqt6keychain.so"),
                                            QStringLiteral("qm03-trends.so"), QStringLiteral("libQt6Charts.so"),
                                            QStringLiteral("libQt6OpenGL.so")}));
    QCOMPARE(h.messages.texts, QStringList());
}

void PluginsTest::unavailableFeaturesSayWhy_data() {
    QTest::addColumn<QString>("publishingFile");
    QTest::addColumn<QString>("trendsFile");
    QTest::addColumn<QString>("publishingProblem");
    QTest::addColumn<QString>("trendsProblem");
    // %1: the folder.
    QTest::newRow("missing") << QString() << QString()
                             << QStringLiteral("Publishing is unavailable: its plugin %1/qm03-publishing.so is missing. "
                                               "Reinstall qm03-diagnostic to get it back.")
                             << QStringLiteral("Trends is unavailable: its plugin %1/qm03-trends.so is missing. "
                                               "Reinstall qm03-diagnostic to get it back.");
    // Qt's own reason in the brackets.
    QTest::newRow("not a library")
        << QStringLiteral("text") << QStringLiteral("text")
        << QStringLiteral("Publishing is unavailable: its plugin %1/qm03-publishing.so could not be loaded (Failed to "
                          "extract plugin meta data from '%1/qm03-publishing.so': '%1/qm03-publishing.so' is not a "
                          "valid ELF object (invalid signature)). Reinstall qm03-diagnostic to repair it.")
        << QStringLiteral("Trends is unavailable: its plugin %1/qm03-trends.so could not be loaded (Failed to extract "
                          "plugin meta data from '%1/qm03-trends.so': '%1/qm03-trends.so' is not a valid ELF object "
                          "(invalid signature)). Reinstall qm03-diagnostic to repair it.");
    QTest::newRow("each other's")
        << QStringLiteral("qm03-trends.so") << QStringLiteral("qm03-publishing.so")
        << QStringLiteral("Publishing is unavailable: %1/qm03-publishing.so is not this version's plugin for it. "
                          "Reinstall qm03-diagnostic to repair it.")
        << QStringLiteral("Trends is unavailable: %1/qm03-trends.so is not this version's plugin for it. "
                          "Reinstall qm03-diagnostic to repair it.");
}

// Publishing was on when the window was last closed; its plugin is missing, or some
// other file has taken its place, and Trends' too.
void PluginsTest::unavailableFeaturesSayWhy() {
    QFETCH(QString, publishingFile);
    QFETCH(QString, trendsFile);
    QFETCH(QString, publishingProblem);
    QFETCH(QString, trendsProblem);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto put = [&folder](const QString& source, const char* name) {
        const QString target = folder.filePath(QLatin1String(name));
        if (source == QLatin1String("text")) {
            QFile file(target);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray("not a library\n").repeated(20)) > 0;
        }
        return source.isEmpty() || QFile::copy(builtPlugins + QLatin1Char('/') + source, target);
    };
    QVERIFY(put(publishingFile, "qm03-publishing.so"));
    QVERIFY(put(trendsFile, "qm03-trends.so"));
    publishingProblem = publishingProblem.arg(folder.path());
    trendsProblem = trendsProblem.arg(folder.path());
    PublishingSettings saved = signalKTo(QStringLiteral("127.0.0.1:55555"));
    saved.alertsOn = false;
    save(saved);

    WindowHarness h({}, "/nonexistent-resources", folder.path());
    MainWindow& w = h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.startSavedPublishing();
    QCOMPARE(w.menus().publishingStatusAction->text(), publishingProblem);
    QVERIFY(!w.faultAlerts().isEnabled());

    // The dialog says why too, and still keeps what is filled in, which the alerts follow.
    PublishingDialog& dialog = openPublishingDialog(w);
    auto* status = field<QLabel>(dialog, "publishingStatus");
    QCOMPARE(status->text(), publishingProblem);
    // Nor does it promise to keep a password where no keyring can be asked.
    QCOMPARE(field<QLineEdit>(dialog, "mqttPassword")->placeholderText(), QString());
    field<QCheckBox>(dialog, "faultAlertsOn")->setChecked(true);
    pressOk(dialog);
    saved.alertsOn = true;
    QCOMPARE(PublishingSettings::load(QSettings()), saved);
    QVERIFY(w.faultAlerts().isEnabled());
    QCOMPARE(w.menus().publishingStatusAction->text(), publishingProblem);
    QVERIFY(!w.publishing().publishing());

    // Trends says why in a box, each time either menu item asks for it.
    w.menus().trendsAction->trigger();
    w.menus().openLogAction->trigger();
    QCOMPARE(h.messages.texts, QStringList({trendsProblem, trendsProblem}));
    QCOMPARE(h.messages.from, QList<QWidget*>({nullptr, nullptr}));
    QCOMPARE(w.findChildren<TrendsWindow*>(), QList<TrendsWindow*>());

    // The rest of the window goes on: the Connect button takes the port the user picks.
    h.ports.devices = {{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}};
    w.session().refreshPortList();
    QVERIFY(ui(w).connectEnabled());
}

void PluginsTest::savedPublishingStartsWithTheWindow() {
    save(signalKTo(QStringLiteral("127.0.0.1:55555")));
    WindowHarness h({}, "/nonexistent-resources", builtPlugins);
    MainWindow& w = h.window;
    QCOMPARE(w.menus().publishingStatusAction->text(), QStringLiteral("not publishing"));
    w.startSavedPublishing();
    QCOMPARE(w.menus().publishingStatusAction->text(), QStringLiteral("sending Signal K to 127.0.0.1:55555"));
    QVERIFY(w.publishing().publishing());
    QCOMPARE(w.publishing().settings(), signalKTo(QStringLiteral("127.0.0.1:55555")));
}

void PluginsTest::theFileMenuOpensTheDialogAndShowsTheState() {
    WindowHarness h({}, "/nonexistent-resources", builtPlugins);
    MainWindow& w = h.window;
    w.startSavedPublishing();
    QCOMPARE(w.menus().publishingStatusAction->text(), QStringLiteral("not publishing"));
    PublishingDialog& dialog = openPublishingDialog(w);
    QVERIFY(dialog.isModal());
    field<QCheckBox>(dialog, "signalKOn")->setChecked(true);
    field<QLineEdit>(dialog, "signalKAddress")->setText(QStringLiteral("127.0.0.1:55555"));
    field<QCheckBox>(dialog, "faultAlertsOn")->setChecked(true);
    pressOk(dialog);
    QCOMPARE(w.menus().publishingStatusAction->text(), QStringLiteral("sending Signal K to 127.0.0.1:55555"));
    QVERIFY(w.faultAlerts().isEnabled());
    QTRY_VERIFY(!w.publishingDialog());
}

void PluginsTest::settingsSavedOffShowInTheDialogAsSaved_data() {
    QTest::addColumn<bool>("withPlugin");
    QTest::newRow("publishing's plugin") << true;
    QTest::newRow("no plugin") << false;
}

// Publishing off loads no plugin at start; the dialog opened later still shows what was
// saved, so that OK does not put defaults in its place.
void PluginsTest::settingsSavedOffShowInTheDialogAsSaved() {
    QFETCH(bool, withPlugin);
    QTemporaryDir empty;
    PublishingSettings saved = signalKTo(QStringLiteral("10.0.0.5:55555"));
    saved.signalKOn = false;
    saved.mqttAddress = QStringLiteral("boat.local:1883");
    saved.mqttUser = QStringLiteral("skipper");
    saved.alertsOn = false;
    save(saved);
    WindowHarness h({}, "/nonexistent-resources", withPlugin ? builtPlugins : empty.path());
    MainWindow& w = h.window;
    w.startSavedPublishing();
    PublishingDialog& dialog = openPublishingDialog(w);
    QCOMPARE(dialog.filledIn(), saved);
    pressOk(dialog);
    QCOMPARE(PublishingSettings::load(QSettings()), saved);
    QVERIFY(!w.faultAlerts().isEnabled());
}

void PluginsTest::menusReachTheTrendsWindow() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WindowHarness h({}, "/nonexistent-resources", builtPlugins);
    h.calendar.documents = dir.path();
    FakeFileDialogs dialogs;
    TrendsWindow* trends = h.window.trends();
    QVERIFY(trends);
    trends->useFileDialogs(dialogs);
    MainMenuBar& menus = h.window.menus();
    const std::tuple<QAction*, const char*, QKeySequence> items[] = {
        {menus.openLogAction, "Open &Log…", QKeySequence::Open},
        {menus.trendsAction, "&Trends…", QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (const auto& [action, text, keys] : items) {
        QCOMPARE(action->text(), QString::fromUtf8(text));
        QCOMPARE(action->shortcut(), keys);
    }
    // A window of its own, not one of the main window's controls.
    QCOMPARE(h.window.findChild<TrendsWindow*>(), nullptr);
    QVERIFY(trends->isWindow());

    QVERIFY(!trends->isVisible());
    menus.trendsAction->trigger();
    QVERIFY(trends->isVisible());
    QCOMPARE(trends->source(), TrendsWindow::Source::Live);

    const QString log = dir.filePath(QStringLiteral("2024_03_07_LogNorvane_COM0.csv"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(qm03::test::statusLogHeader() +
                                         qm03::test::statusLogLine("08:00:00", qm03::test::steadyRecord())));
    file.close();
    dialogs.answer = log;
    menus.openLogAction->trigger();
    QCOMPARE(dialogs.asked, QStringList{dir.path()});
    QCOMPARE(trends->source(), TrendsWindow::Source::Log);
    QCOMPARE(trends->summaryText(), QStringLiteral("2024_03_07_LogNorvane_COM0.csv: 1 line read"));
    QCOMPARE(h.messages.texts, QStringList());
}

}  // namespace qm03app::test

QTEST_MAIN(qm03app::test::PluginsTest)
#include "plugins_test.moc"
