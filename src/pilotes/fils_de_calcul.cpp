// A task arena with as many slots as threads and none kept for the thread
// that fills it: that thread joins the results and talks to the user.
#include "pilotes/fils_de_calcul.hpp"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <new>
#include <optional>

#include "machine/memoire.hpp"

namespace egyptiens {

// What oneTBB's hand-over guarantees, told to ThreadSanitizer: everything the
// caller did before lancer happens before the task runs.
#if EGYPTIENS_TSAN
extern "C" void __tsan_acquire(void* adresse);
extern "C" void __tsan_release(void* adresse);
namespace {
void confier(void* a) { __tsan_release(a); }
void recevoir(void* a) { __tsan_acquire(a); }
}  // namespace
#else
namespace {
void confier(void*) {}
void recevoir(void*) {}
}  // namespace
#endif

struct FilsDeCalcul::Impl {
  oneapi::tbb::task_scheduler_handle poignee{oneapi::tbb::attach{}};
  std::optional<oneapi::tbb::global_control> plafond, pile;
  std::optional<oneapi::tbb::task_arena> arene;
};

FilsDeCalcul::FilsDeCalcul(unsigned fils, bool finir) : impl_(std::make_unique<Impl>()), fils_(fils), finir_(finir) {
  // The stack the threads' count was made for.
  impl_->pile.emplace(oneapi::tbb::global_control::thread_stack_size, pile_d_un_fil);
  impl_->plafond.emplace(oneapi::tbb::global_control::max_allowed_parallelism, fils + 1);
  impl_->arene.emplace(static_cast<int>(fils), 0);
}

FilsDeCalcul::~FilsDeCalcul() {
  impl_->arene.reset();
  // The limits go only once the threads have: lowering the thread limit to
  // oneTBB's default (no worker at all on one CPU) while a worker is still
  // leaving the arena left it asleep, and finalize waiting for it forever.
  if (finir_)
    oneapi::tbb::finalize(impl_->poignee, std::nothrow);
  else
    impl_->poignee.release();
  impl_->plafond.reset();
  impl_->pile.reset();
}

void FilsDeCalcul::lancer(void (*tache)(void*), void* argument) {
  confier(argument);
  impl_->arene->enqueue([tache, argument] {
    recevoir(argument);
    tache(argument);
  });
}

}  // namespace egyptiens
