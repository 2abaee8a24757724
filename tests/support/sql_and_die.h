// A writer killed in the middle of a session: runs SQL on a closed database
// in a child process that is then killed, so the change lives only in the
// -wal file it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace test {

inline void runSqlAndDie(const std::string& path, const std::string& sql) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(3);
    std::string all = "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL;" + sql;
    if (sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(4);
    raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited with " << WEXITSTATUS(status);
}

}  // namespace test
