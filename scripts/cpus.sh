#!/usr/bin/env bash
# How many processors the build and the tests may use: what nproc reports (the processors this
# process may run on), lowered to a CPU quota of its control group where one is set. A container
# limited to two processors' worth of time may still see every processor of its host, and
# running a job per visible processor there starves every job.
set -euo pipefail
n=$(nproc)
q=0
if [[ -r /sys/fs/cgroup/cpu.max ]]; then
  read -r quota periodo < /sys/fs/cgroup/cpu.max
  [[ "$quota" != max ]] && q=$(( (quota + periodo - 1) / periodo ))
elif [[ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us && -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]]; then
  quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  periodo=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  (( quota > 0 && periodo > 0 )) && q=$(( (quota + periodo - 1) / periodo ))
fi
(( q > 0 && q < n )) && n=$q
echo "$n"
