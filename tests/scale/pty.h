#pragma once
// A pseudo-terminal pair standing in for a scale indicator on a serial line: the test
// writes on the master side, the module opens the slave device by its name.
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        // Non-blocking: a writer never hangs on a full line nobody reads.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        slave_ = QString::fromLatin1(ptsname(master_));
        // Raw from the start, so bytes written before the module opens the line are not
        // cooked (CR to LF, canonical buffering).
        const int fd = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
            ::close(fd);
        }
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
    const QString& slave() const { return slave_; }
    int master() const { return master_; }

    bool write(const QByteArray& data) const
    {
        return ::write(master_, data.constData(), size_t(data.size())) == data.size();
    }

private:
    int master_ = -1;
    QString slave_;
};
