#pragma once

namespace pylon {

/// How much of a document's history an erase takes with it. A store that keeps only the current
/// document ignores it, as it ignores revisions.
enum class PurgePolicy { CurrentRevision, AllRevisions };

}  // namespace pylon
