#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

#include <httplib.h>

#include "open_connections.h"

namespace standin {

// The server's worker pool: the server hands it one job per accepted TCP
// connection, which is where connections are counted.
class ConnectionQueue : public httplib::TaskQueue {
 public:
  ConnectionQueue(std::size_t workers, std::atomic<std::size_t>& accepted,
                  OpenConnections& connections)
      : pool_(workers), accepted_(accepted), connections_(connections) {}

  void enqueue(std::function<void()> job) override {
    accepted_.fetch_add(1);
    pool_.enqueue([this, job = std::move(job)] { connections_.serve(job); });
  }

  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<std::size_t>& accepted_;
  OpenConnections& connections_;
};

}  // namespace standin
