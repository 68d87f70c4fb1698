// A task arena with as many slots as threads and none kept for the thread
// that fills it: that thread joins the results and talks to the user.
#include "search/equipe.hpp"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <new>
#include <optional>

struct Equipe::Impl {
  oneapi::tbb::task_scheduler_handle poignee{oneapi::tbb::attach{}};
  std::optional<oneapi::tbb::global_control> plafond;
  std::optional<oneapi::tbb::task_arena> arene;
};

Equipe::Equipe(unsigned fils, bool finir) : impl_(std::make_unique<Impl>()), finir_(finir) {
  impl_->plafond.emplace(oneapi::tbb::global_control::max_allowed_parallelism, fils + 1);
  impl_->arene.emplace(static_cast<int>(fils), 0);
}

Equipe::~Equipe() {
  impl_->arene.reset();
  impl_->plafond.reset();
  if (finir_)
    oneapi::tbb::finalize(impl_->poignee, std::nothrow);
  else
    impl_->poignee.release();
}

void Equipe::lancer(void (*tache)(void*), void* argument) {
  impl_->arene->enqueue([tache, argument] { tache(argument); });
}
