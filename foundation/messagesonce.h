#pragma once
// Messages that one command shows at most once, however often its steps meet the same failure: an import
// with a quasigeoid model asks the geoid tool twice, and a tool that cannot run is said once.

#include <QSet>
#include <QString>

namespace vermalto {

class MessagesOnce {
  public:
    // True when `text` is to be shown: always outside a command, within one only the first time.
    bool First(const QString& text) {
        if (commands_ == 0) return true;
        if (said_.contains(text)) return false;
        said_.insert(text);
        return true;
    }

    // One command, from construction to destruction. A command started within another belongs to it.
    class Command {
      public:
        explicit Command(MessagesOnce& messages) : messages_(messages) { ++messages_.commands_; }
        ~Command() {
            if (--messages_.commands_ == 0) messages_.said_.clear();
        }
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

      private:
        MessagesOnce& messages_;
    };

  private:
    int commands_ = 0;
    QSet<QString> said_;
};

}  // namespace vermalto
