// The simulated converter as an independent oracle for the frame layouts: it encodes
// data frames from its own table, and the core must take them in and decode every
// field to the value the simulator sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frames.h"
#include "link/frame.h"
#include "link/frame_layouts.h"
#include "steady_values.h"

namespace {

using qm03::ConverterRecord;
using qm03::FieldRef;
using qm03::i64;

class BytesQueue : public qm03::ByteQueue {
public:
    explicit BytesQueue(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::size_t bytesAvailable() const override { return bytes_.size(); }
    std::vector<std::uint8_t> peekAll() const override { return bytes_; }
    std::vector<std::uint8_t> take(std::size_t count) override {
        const auto n = static_cast<long>(std::min(count, bytes_.size()));
        std::vector<std::uint8_t> out(bytes_.begin(), bytes_.begin() + n);
        bytes_.erase(bytes_.begin(), bytes_.begin() + n);
        return out;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// The core's field of the simulator's field, matched by the record's name.
FieldRef coreField(const qm03sim::SteadyValue& simField) {
    const auto fields = qm03::telemetryFields();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const FieldRef& f) { return f.name == simField.name; });
    return found == fields.end() ? FieldRef{} : *found;
}

// A value per field that no other field has, within the field's width: one byte for UC,
// 16 bits for US, and 17 bits for UL in version 2. No byte is 0x0A, so no payload byte
// can start a terminator.
std::uint32_t distinctValue(std::size_t index, std::string_view name, int version) {
    const auto low = static_cast<std::uint32_t>(0x11 + 3 * index);
    if (name.find("UC") != std::string_view::npos) return low;
    const auto word = static_cast<std::uint32_t>((0x80 + index) << 8) | low;
    if (name.ends_with("UL") && version == 2) return 0x10000 | word;
    return word;
}

constexpr i64 kSentinel = -7;

TEST(SimulatorOracle, EveryFieldOfEveryFrameTypeInBothVersions) {
    for (int version : {1, 2}) {
        qm03sim::Telemetry sent{};
        for (std::size_t i = 0; i < sent.size(); ++i) {
            sent[i] = distinctValue(i, qm03sim::kSteadyValues[i].name, version);
        }
        const std::string_view versionName = version == 1 ? "V1" : "V2";
        for (int type = 0; type < qm03sim::kDataFrameTypes; ++type) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", frame type " << type);
            ConverterRecord record;
            for (const FieldRef& field : qm03::telemetryFields()) field.write(record, kSentinel);
            // Types 1 and 2 must set the version themselves; the others must keep it.
            const bool setsVersion = type == 1 || type == 2;
            const std::string_view otherVersion = version == 1 ? "V2" : "V1";
            record.ProtocoleVersion = setsVersion ? otherVersion : versionName;

            BytesQueue line(qm03sim::encodeDataFrame(type, sent, version));
            qm03::FrameLog log;
            qm03::extractHeader(record, line, qm03::terminatorPosition(line.peekAll()), log);
            ASSERT_EQ(record.StatutRS232, 2) << "header not accepted";
            qm03::extractRest(record, line);
            qm03::decodeTrameRS232(record, 1000);
            EXPECT_EQ(line.bytesAvailable(), 0u);
            EXPECT_EQ(log.text(), "");
            EXPECT_EQ(record.timeLastDataQM, 1000);
            EXPECT_EQ(record.ProtocoleVersion, versionName);

            for (std::size_t i = 0; i < sent.size(); ++i) {
                const qm03sim::SteadyValue& simField = qm03sim::kSteadyValues[i];
                const FieldRef field = coreField(simField);
                ASSERT_EQ(field.name, simField.name) << "the core has no field of that name";
                i64 expected = kSentinel;
                if (simField.frameType == type) {
                    expected = sent[i];
                    // The converter sends these at half scale in version 2; the core doubles them.
                    const bool halfScale = field == QM03_FIELD(CHA_PWMFbIn1US) || field == QM03_FIELD(CHA_PWMFbIn2US);
                    if (halfScale && version == 2) expected *= 2;
                }
                EXPECT_EQ(field.read(record), expected) << simField.name;
            }
        }
    }
}

}  // namespace
