// qm03 flash: the engine's firmware run, its progress and verdict on stderr.
#include <cstdio>
#include <unistd.h>

#include "cli/converter_job.h"

namespace qm03cli {

void ConverterJob::flash() {
    // Flash can be reached from deadlinePassed() or after the settings are read, and the deadline
    // is stopped so it does not fire while the run goes on.
    unit().stopDeadline();
    firmware_ = std::make_unique<qm03engine::FirmwareRun>(unit().session(), resources_);
    firmware_->setReconnectAfterRun(false);
    const bool verbose = options_.verbose;
    if (!options_.noBackup) {
        // Without --no-backup, the backup's line is returned to the run; it is also said on stderr
        // unless --verbose is given.
        firmware_->setBeforeRun([this, verbose] {
            const QString line = storage_->backupBeforeFlash();
            if (!verbose) say(QStringLiteral("qm03: ") + line);
            return line;
        });
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    // Shared by the progress and verdict handlers: it stays -1 until a percentage has been
    // handled, so the verdict ends the bar's line with a newline only after a bar was drawn.
    auto shown = std::make_shared<int>(-1);
    connect(firmware_.get(), &qm03engine::FirmwareRun::outputAppended, this, [verbose](const QString& text) {
        if (!verbose || text.isEmpty()) return;
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::progressChanged, this, [terminal, verbose, shown](int percent) {
        if (verbose || percent == *shown) return;
        if (terminal) {
            // For example, 45% fills 9 of the 20 cells, followed by 11 spaces. On a terminal the
            // line is redrawn in place with \r; elsewhere only 0, 25, 50, 75 and 100 get a line
            // each.
            const int filled = percent / 5;
            std::fprintf(stderr, "\rWriting [%s%s] %3d%%", QByteArray(filled, '#').constData(),
                         QByteArray(20 - filled, ' ').constData(), percent);
        } else if (percent % 25 == 0) {
            std::fprintf(stderr, "Writing %d%%\n", percent);
        }
        std::fflush(stderr);
        *shown = percent;
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::verdict, this, [this, terminal, verbose, shown](const QString& line) {
        if (terminal && !verbose && *shown >= 0) std::fputc('\n', stderr);
        if (!verbose) say(QStringLiteral("qm03: ") + line);
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::runEnded, this, [this] {
        // The exit code depends on whether firmware was written, not on the verdict's text.
        finish(firmware_->lastWritten() ? ExitCode::Done : ExitCode::FlashFailed);
    });
    firmware_->start(qText(options_.file));
}

}  // namespace qm03cli
