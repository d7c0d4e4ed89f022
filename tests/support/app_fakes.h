// Fakes of the platform services: serial devices, message boxes, the
// browser and the calendar, so window tests never block on a dialog or the clock.
#pragma once

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <utility>

#include "app/environment.h"
#include "app/file_dialogs.h"

namespace qm03app::test {

class FakePorts : public PortEnumerator {
public:
    QList<PortDevice> devices;
    QList<PortDevice> ports() const override { return devices; }
};

class FakeMessages : public MessageBoxes {
public:
    QStringList texts;
    QStringList details;
    QStringList remedies;
    QList<QWidget*> from;
    void showMessage(const QString& text, const QString& detail, const QString& remedy, QWidget* parent) override {
        texts << text;
        details << detail;
        remedies << remedy;
        from << parent;
    }
};

class FakeUrls : public UrlOpener {
public:
    QList<QUrl> opened;
    void open(const QUrl& url) override { opened << url; }
};

// The real date and time unless one is set; Documents is wherever the test says.
class FakeCalendar : public Calendar {
public:
    QDateTime fixedNow;
    QString documents;
    QDateTime now() const override { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime(); }
    QString documentsFolder() const override { return documents; }
};

// Answers every dialog with the path set beforehand, and remembers what was asked.
class FakeFileDialogs : public FileDialogs {
public:
    QString answer;  // empty: the user cancelled
    QStringList asked;  // the folder or suggested path of each dialog
    QString openFile(QWidget*, const QString&, const QString& folder, const QString&) override {
        asked << folder;
        return answer;
    }
    QString saveFile(QWidget*, const QString&, const QString& suggested, const QString&) override {
        asked << suggested;
        return answer;
    }
};

}  // namespace qm03app::test
