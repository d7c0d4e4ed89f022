// What a test reads back from the files the program writes.
#pragma once

#include <QFile>
#include <QStringList>

namespace qm03app::test {

// The non-empty lines of a text file; none when it cannot be read.
inline QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace qm03app::test
