// Another program's edit of a table, for the tests of an edit that waits
// for it: a second process takes the table's lock and holds it until the
// edit here begins to wait for it (the lock's waiting event), then makes
// its change and ends, giving the lock up. The two sides go on by events,
// never after a fixed time.
#pragma once

#include <functional>
#include <string>

#include "foundation/dbase/tablelock.h"
#include "second_process.h"

class EditElsewhere {
  public:
    EditElsewhere(const std::string& table, const std::function<void()>& change)
        : other_([table, change](const SecondProcess::Channel& channel) {
              TABLELOCK::Lock lock;
              int32_t status = 0;
              if (!lock.take(table, TABLELOCK::Mode::Edit, "elsewhere", status)) return 2;
              channel.tell('L');
              if (channel.await() != 'G') return 3;
              change();
              return 0;
          }) {
        held_ = other_.await() == 'L';
        current() = &other_;
        TABLELOCK::testing::waiting = [](const std::string&) {
            if (current() != nullptr) current()->tell('G');
        };
    }
    ~EditElsewhere() {
        TABLELOCK::testing::waiting = nullptr;
        current() = nullptr;
    }
    EditElsewhere(const EditElsewhere&) = delete;
    EditElsewhere& operator=(const EditElsewhere&) = delete;

    // Whether the other program holds the table's lock.
    bool held() const { return held_; }
    // Waits for the other program to end: its exit code (0 after its change).
    int end() { return other_.end(); }

  private:
    static const SecondProcess*& current() {
        static const SecondProcess* process = nullptr;
        return process;
    }
    SecondProcess other_;
    bool held_ = false;
};
