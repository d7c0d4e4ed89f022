// Fakes of the platform services: serial devices, message boxes, the
// browser and the calendar, so window tests never block on a dialog or the clock.
#pragma once

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <utility>

#include "app/environment.h"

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
    // Runs while the box is "open", as timer ticks run inside a modal box's loop.
    std::function<void()> whileOpen;
    void showMessage(const QString& text, const QString& detail, const QString& remedy) override {
        texts << text;
        details << detail;
        remedies << remedy;
        if (whileOpen) std::exchange(whileOpen, nullptr)();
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

}  // namespace qm03app::test
