#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <string>
#include <vector>

namespace relay {

// The connection under a guarded socket: plain TCP, or TLS for connections the relay dials.
class RawConnection {
 public:
  using Done = std::function<void(const boost::system::error_code&, std::size_t)>;
  virtual ~RawConnection() = default;
  virtual void readSome(boost::asio::mutable_buffer buffer, Done done) = 0;
  // Writes every byte of the buffers before calling done.
  virtual void write(std::vector<boost::asio::const_buffer> buffers, Done done) = 0;
  // Ends the connection at once; pending operations finish with an error.
  virtual void destroy() = 0;
  virtual std::string remoteAddress() const = 0;
  virtual boost::asio::any_io_executor executor() = 0;
};

template <class Stream>
class StreamConnection : public RawConnection {
 public:
  explicit StreamConnection(Stream stream) : stream_(std::move(stream)) {}
  void readSome(boost::asio::mutable_buffer buffer, Done done) override {
    stream_.async_read_some(buffer, std::move(done));
  }
  void write(std::vector<boost::asio::const_buffer> buffers, Done done) override {
    boost::asio::async_write(stream_, std::move(buffers), std::move(done));
  }
  void destroy() override {
    boost::system::error_code ignored;
    auto& socket = lowest();
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
  }
  std::string remoteAddress() const override {
    boost::system::error_code error;
    auto endpoint = const_cast<StreamConnection*>(this)->lowest().remote_endpoint(error);
    return error ? std::string() : endpoint.address().to_string();
  }
  boost::asio::any_io_executor executor() override { return stream_.get_executor(); }
  Stream& stream() { return stream_; }

 private:
  boost::asio::ip::tcp::socket& lowest() {
    if constexpr (std::is_same_v<Stream, boost::asio::ip::tcp::socket>)
      return stream_;
    else
      return stream_.lowest_layer();
  }
  Stream stream_;
};

using TcpConnection = StreamConnection<boost::asio::ip::tcp::socket>;
using TlsConnection = StreamConnection<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>;

}  // namespace relay
