#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "relay/ws_door/ws_dial.h"

namespace relay::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
constexpr auto patience = std::chrono::seconds(10);

// The relay's loop on its own thread; tests reach its objects only through call().
class Loop {
 public:
  Loop() : work_(io.get_executor()), thread_([this] { io.run(); }) {}
  ~Loop() {
    work_.reset();
    io.stop();
    thread_.join();
  }
  template <class F>
  auto call(F f) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto future = task.get_future();
    asio::post(io, [&task] { task(); });
    if (future.wait_for(patience) != std::future_status::ready)
      throw std::runtime_error("loop did not answer");
    return future.get();
  }
  asio::io_context io;

 private:
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

// The client end of a dialled WebSocket. Its listener holds it weakly, so the two do not keep each other
// alive; the WebSocket is let go on the loop, the only thread that may touch it.
struct DialledEnd {
  explicit DialledEnd(Loop& l) : loop(l) {}
  ~DialledEnd() {
    if (ws) asio::post(loop.io, [ws = std::move(ws)] {});
  }
  Loop& loop;
  std::shared_ptr<WebSocket> ws;
  std::mutex mutex;
  std::vector<WebSocket::Message> messages;
  std::condition_variable changed;
  bool done = false;

  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, patience, [&] { return messages.size() >= count; });
  }
  bool waitDone() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, patience, [&] { return done; });
  }
};

inline std::shared_ptr<DialledEnd> dial(Loop& loop, std::uint16_t port, std::string url) {
  auto end = std::make_shared<DialledEnd>(loop);
  std::promise<std::exception_ptr> result;
  loop.call([&] {
    auto socket = std::make_shared<tcp::socket>(loop.io);
    socket->async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                          [socket, end, url, &result](const boost::system::error_code& error) {
                            if (error)
                              return result.set_value(std::make_exception_ptr(std::runtime_error("connect")));
                            dialGuarded(
                                std::make_unique<TcpConnection>(std::move(*socket)), url,
                                [end, &result](std::shared_ptr<WebSocket> ws, std::exception_ptr failure) {
                                  if (ws) {
                                    end->ws = ws;
                                    std::weak_ptr<DialledEnd> weak = end;
                                    ws->listen({[weak](WebSocket::Message&& m) {
                                                  auto end = weak.lock();
                                                  if (!end) return;
                                                  std::lock_guard lock(end->mutex);
                                                  end->messages.push_back(std::move(m));
                                                  end->changed.notify_all();
                                                },
                                                [weak] {
                                                  auto end = weak.lock();
                                                  if (!end) return;
                                                  std::lock_guard lock(end->mutex);
                                                  end->done = true;
                                                  end->changed.notify_all();
                                                }});
                                  }
                                  result.set_value(failure);
                                });
                          });
    return 0;
  });
  auto future = result.get_future();
  if (future.wait_for(patience) != std::future_status::ready) throw std::runtime_error("dial hung");
  if (auto failure = future.get()) std::rethrow_exception(failure);
  return end;
}

}  // namespace relay::testing
