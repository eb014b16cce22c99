#pragma once
// A disk that is full beyond a given size, for tests of writers: while a FileSizeLimit lives, the process
// cannot write a file longer than the limit. The write that crosses it writes what fits and the next one
// fails with the system's own reason (EFBIG), as a full disk fails with ENOSPC; the signal the system would
// send for it is ignored meanwhile.

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace vermalto::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedSignal_);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedSignal_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The system's text for the failure, as a message should give it.
    static QString Reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

  private:
    rlimit saved_{};
    struct sigaction savedSignal_ = {};
};

}  // namespace vermalto::testing
