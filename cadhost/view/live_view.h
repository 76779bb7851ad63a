// The live view: an HTTP server on the loopback address, in a thread of its own, that serves the
// page, the drawing as it is now, the drawing's rasters by index and a stream of changes, and
// takes answers to the prompt that waits. The main thread hands it each new state of the drawing;
// the server never reads the drawing itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace cadhost::view {

class LiveView {
public:
  // Listens on 127.0.0.1 at port (0: a free one). Null with the reason in error.
  static std::unique_ptr<LiveView> start(int port, std::string& error);
  ~LiveView();
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  // http://127.0.0.1:PORT/TOKEN/
  std::string address() const;
  // Main thread: takes the drawing and the temporary vectors as they are now, if they changed.
  void publish();

  struct State;

private:
  LiveView();
  std::unique_ptr<State> state_;
};

} // namespace cadhost::view
