// DragListener: implemented by behaviours on a ScrollView's own object to
// hear its drags (a pager that snaps the content to pages when the finger
// lifts). The scroll view has already moved its content when these run; a
// listener may read or set the content's anchoredPosition and the velocity.
#pragma once

namespace rt {

class DragListener {
 public:
  virtual ~DragListener() = default;
  virtual void onBeginDrag() {}
  virtual void onDrag() {}
  virtual void onEndDrag() {}
};

}  // namespace rt
