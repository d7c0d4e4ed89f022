// Firmware files of the tests' own: bytes as an Intel HEX file loaded from address 0.
#pragma once

#include <QByteArray>

namespace qm03test {

// 16-byte data records, an extended linear address record at each 64 KiB boundary, then
// the end-of-file record.
inline QByteArray intelHex(const QByteArray& data) {
    QByteArray hex;
    const auto record = [&hex](int type, int address, const QByteArray& bytes) {
        QByteArray raw;
        raw.append(char(bytes.size())).append(char((address >> 8) & 0xFF)).append(char(address & 0xFF));
        raw.append(char(type)).append(bytes);
        int sum = 0;
        for (char c : raw) sum += static_cast<unsigned char>(c);
        raw.append(char(-sum & 0xFF));
        hex += ':' + raw.toHex().toUpper() + '\n';
    };
    for (qsizetype at = 0; at < data.size(); at += 16) {
        if (at % 0x10000 == 0 && at > 0) {
            const int segment = static_cast<int>(at >> 16);
            record(4, 0, QByteArray(1, char(segment >> 8)) + char(segment & 0xFF));
        }
        record(0, static_cast<int>(at & 0xFFFF), data.mid(at, 16));
    }
    record(1, 0, {});
    return hex;
}

}  // namespace qm03test
