// The texts of the control-group files the CPU count and the memory limit
// read: quotas, the lines of /proc/self/cgroup and of /proc/self/mountinfo.
#include <gtest/gtest.h>

#include "machine/cgroupe.hpp"
#include "machine/processeurs.hpp"

namespace egyptiens {

namespace {

// Feeds fixed texts to the quota and control-group parsers, so those results do not depend on the
// machine; only AuMoinsUn queries the real one. A quota is divided by its period and rounded up,
// and nullopt stands for no limit, an unusable text or a controller that is not listed.
TEST(Processeurs, QuotaDeCpuMax) {
  EXPECT_EQ(processeurs_du_quota("max 100000"), std::nullopt);
  EXPECT_EQ(processeurs_du_quota("max 100000\n"), std::nullopt);
  EXPECT_EQ(processeurs_du_quota("200000 100000"), 2u);
  EXPECT_EQ(processeurs_du_quota("150000 100000"), 2u);  // rounded up
  EXPECT_EQ(processeurs_du_quota("50000 100000\n"), 1u);
  EXPECT_EQ(processeurs_du_quota("1600000 100000"), 16u);
  EXPECT_EQ(processeurs_du_quota(""), std::nullopt);
  EXPECT_EQ(processeurs_du_quota("100000"), std::nullopt);
}

// Here quota and period come as two texts, and −1 means no limit. 250000 / 100000 = 2.5 gives 3,
// 0.01 gives 1, and a zero period gives nullopt instead of a division.
TEST(Processeurs, QuotaDeCfs) {
  EXPECT_EQ(processeurs_du_quota("-1", "100000"), std::nullopt);
  EXPECT_EQ(processeurs_du_quota("300000\n", "100000\n"), 3u);
  EXPECT_EQ(processeurs_du_quota("250000", "100000"), 3u);
  EXPECT_EQ(processeurs_du_quota("1000", "100000"), 1u);
  EXPECT_EQ(processeurs_du_quota("100000", "0"), std::nullopt);
}

TEST(Processeurs, AuMoinsUn) { EXPECT_GE(processeurs_disponibles(), 1u); }

TEST(Cgroupe, CheminDuGroupe) {
  const char* hybride =
      "9:name=systemd:/\n4:memory:/process_api/78ca\n2:cpu,cpuacct:/lot/tache\n0::/user.slice/a.scope\n";
  // A name must match one entry of the comma-separated list, so cpu and cpuacct share a line; the
  // empty name picks the "0::" line.
  EXPECT_EQ(chemin_du_groupe(hybride, "memory"), "/process_api/78ca");
  EXPECT_EQ(chemin_du_groupe(hybride, "cpu"), "/lot/tache");
  EXPECT_EQ(chemin_du_groupe(hybride, "cpuacct"), "/lot/tache");
  EXPECT_EQ(chemin_du_groupe(hybride, ""), "/user.slice/a.scope");
  EXPECT_EQ(chemin_du_groupe(hybride, "pids"), std::nullopt);
  // A named controller does not fall back to the "0::" line.
  EXPECT_EQ(chemin_du_groupe("0::/\n", "memory"), std::nullopt);
  EXPECT_EQ(chemin_du_groupe("0::/\n", ""), "/");
}

TEST(Cgroupe, Montage) {
  const char* montages =
      "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
      "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:12 - cgroup cgroup rw,cpu,cpuacct\n"
      "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"
      "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
  // The tmpfs line must not match. Optional fields such as shared:12 vary in number before the " -
  // ", so later fields have no fixed position.
  const auto cpu = montage_du_controleur(montages, "cpu");
  ASSERT_TRUE(cpu);
  EXPECT_EQ(cpu->point, "/sys/fs/cgroup/cpu,cpuacct");
  EXPECT_EQ(cpu->racine, "/");
  const auto memoire = montage_du_controleur(montages, "memory");
  ASSERT_TRUE(memoire);
  EXPECT_EQ(memoire->racine, "/docker/abc");
  const auto v2 = montage_du_controleur(montages, "");
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->point, "/sys/fs/cgroup/unified");
  EXPECT_EQ(montage_du_controleur(montages, "pids"), std::nullopt);
}

}  // namespace

}  // namespace egyptiens
