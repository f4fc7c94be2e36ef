#include "app/settings/services/tests/http_probe.h"

#include <libsoup/soup.h>

#include "base/gio_task.h"

namespace services {

HttpAnswer httpRequest(const std::string& method, const std::string& url,
                       const std::map<std::string, std::string>& headers, const std::string& body,
                       bool chunked) {
  static SoupSession* session = soup_session_new();
  SoupMessage* message = soup_message_new(method.c_str(), url.c_str());
  if (!message) throw std::runtime_error("bad url " + url);
  for (const auto& [name, value] : headers)
    soup_message_headers_replace(soup_message_get_request_headers(message), name.c_str(), value.c_str());
  if (!body.empty() || method == "POST") {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", bytes);
    g_bytes_unref(bytes);
    if (chunked)
      soup_message_headers_set_encoding(soup_message_get_request_headers(message), SOUP_ENCODING_CHUNKED);
  }
  auto task = base::gioCall<std::string>(
      [&](GAsyncReadyCallback done, gpointer data) {
        soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, nullptr, done, data);
      },
      [](GObject* source, GAsyncResult* result) {
        GError* error = nullptr;
        GBytes* read = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
        base::throwIfError(error);
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(read, &size));
        std::string text(data ? data : "", size);
        g_bytes_unref(read);
        return text;
      });
  HttpAnswer answer;
  answer.body = base::runUntilDone(task);
  answer.status = soup_message_get_status(message);
  const char* type =
      soup_message_headers_get_content_type(soup_message_get_response_headers(message), nullptr);
  answer.type = type ? type : "";
  g_object_unref(message);
  return answer;
}

}  // namespace services
