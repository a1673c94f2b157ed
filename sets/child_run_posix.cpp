#include "child_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_account.h"

namespace kelbo_sets {

namespace {

// The signals that stop a set, and what each is in the record.
struct stop_signal {
	int number;
	const char* cause;
};
const stop_signal stop_signals[] = {
	{SIGINT, "interrupted (Ctrl-C)"},
	{SIGTERM, "ended by SIGTERM"},
	{SIGHUP, "ended by SIGHUP (hang-up)"},
};

volatile std::sig_atomic_t first_stop = 0;  // the number of the first stop signal
// The handlers write a byte here, which run_child's poll waits for beside the output: a
// signal that comes between a check and the wait still wakes it.
int wake[2] = {-1, -1};

void on_signal(int number)
{
	const int saved = errno;
	if (number != SIGCHLD && first_stop == 0)
		first_stop = number;
	const char byte = 0;
	// A full pipe already wakes the reader: a byte lost then is no loss.
	if (write(wake[1], &byte, 1) < 0) {
	}
	errno = saved;
}

void drain_wake()
{
	char bytes[64];
	while (wake[0] >= 0 && read(wake[0], bytes, sizeof bytes) > 0) {
	}
}

// Writes all of SIZE bytes, in the child between fork and exec, where only such calls are safe.
void write_all(int fd, const void* data, std::size_t size)
{
	const char* at = static_cast<const char*>(data);
	while (size > 0) {
		const ssize_t n = write(fd, at, size);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return;
		at += n;
		size -= static_cast<std::size_t>(n);
	}
}

// Whether the child PID has ended, left unreaped so that its group's number stays its own.
bool has_ended(pid_t pid, bool block)
{
	siginfo_t info{};
	while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) != 0)
		if (errno != EINTR)
			return true;  // nothing to wait for: waitpid says why
	return info.si_pid == pid;
}

double seconds_of(const timeval& t)
{
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Ends the child's process group: the run and whatever it started. It fails only where
// nothing of the group is left, which is what it is for.
void end_group(pid_t pid)
{
	kill(-pid, SIGKILL);
}

// Once the program has ended and its group with it, the output is read until it closes or
// stays quiet this long: only a process that left the group (setsid) can hold it open longer,
// and waiting for it would hold up the set, a Ctrl-C included, for as long as it runs.
constexpr int quiet_after_the_end_ms = 100;

}  // namespace

void catch_stop_requests()
{
	if (wake[0] >= 0)
		return;
	if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
		throw std::runtime_error(std::string("no pipe for the signals: ") + std::strerror(errno));
	struct sigaction action {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	for (const stop_signal& s : stop_signals)
		sigaddset(&action.sa_mask, s.number);
	sigaddset(&action.sa_mask, SIGCHLD);
	// SA_RESTART: a write of the record goes on through a signal; poll returns all the same.
	action.sa_flags = SA_RESTART;
	for (const stop_signal& s : stop_signals) {
		struct sigaction before {};
		if (sigaction(s.number, nullptr, &before) != 0)
			throw std::runtime_error(std::string("cannot read the action of ") + s.cause + ": " + std::strerror(errno));
		// A signal ignored from the start (nohup's SIGHUP) stays ignored, as its caller asked.
		if (before.sa_handler != SIG_IGN && sigaction(s.number, &action, nullptr) != 0)
			throw std::runtime_error(std::string("cannot catch ") + s.cause + ": " + std::strerror(errno));
	}
	action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
	if (sigaction(SIGCHLD, &action, nullptr) != 0)
		throw std::runtime_error(std::string("cannot catch SIGCHLD: ") + std::strerror(errno));
}

std::optional<stop_request> stop_requested()
{
	const int number = first_stop;
	for (const stop_signal& s : stop_signals)
		if (s.number == number)
			return stop_request{s.cause, 128 + number};
	return std::nullopt;
}

int last_core()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) != 0)
		return -1;
	for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
		if (CPU_ISSET(cpu, &set))
			return cpu;
	return -1;
}

unsigned core_count()
{
	const long n = sysconf(_SC_NPROCESSORS_ONLN);
	return n > 0 ? static_cast<unsigned>(n) : 0;
}

child_result run_child(const std::vector<std::string>& argv, int cpu, std::size_t limit)
{
	child_result result;
	std::vector<char*> args;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	cpu_set_t set;
	CPU_ZERO(&set);
	if (cpu >= 0) {
		if (cpu >= CPU_SETSIZE) {
			result.error = "there is no core " + std::to_string(cpu);
			return result;
		}
		CPU_SET(cpu, &set);
	}
	const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (nothing < 0) {
		result.error = std::string("cannot open /dev/null: ") + std::strerror(errno);
		return result;
	}
	int output[2], failure[2];
	if (pipe2(output, O_CLOEXEC) != 0) {
		result.error = std::string("no pipe: ") + std::strerror(errno);
		close(nothing);
		return result;
	}
	// The child reports on this one why it could not pin itself or start the program.
	if (pipe2(failure, O_CLOEXEC) != 0) {
		result.error = std::string("no pipe: ") + std::strerror(errno);
		for (int fd : {nothing, output[0], output[1]})
			close(fd);
		return result;
	}
	// A stop request that came before is the caller's; one that comes while it runs ends it.
	const bool stopped_before = first_stop != 0;
	drain_wake();
	using clock = std::chrono::steady_clock;
	run_readings readings;
	readings.unit_seconds = counter_unit_seconds();
	readings.step_seconds = counter_resolution_seconds();
	if (cpu >= 0)
		readings.core_before = read_core_counters(cpu);
	const auto start = clock::now();
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0) {
		result.error = std::string("cannot fork: ") + std::strerror(errno);
		for (int fd : {nothing, output[0], output[1], failure[0], failure[1]})
			close(fd);
		return result;
	}
	if (pid == 0) {
		// The child: a process group of its own, which one kill ends whole; nothing to read, so
		// that it never stops on a terminal; its output into the pipe; its core.
		int what = 0;
		// A run outlives no kelbo-sets, even one killed without a chance to end it.
		if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
			what = 2;
		else if (dup2(nothing, STDIN_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0 ||
		         dup2(output[1], STDERR_FILENO) < 0)
			what = 3;
		else if (cpu >= 0 && sched_setaffinity(0, sizeof set, &set) != 0)
			what = 1;
		else
			execvp(args[0], args.data());
		const int code[2] = {what, errno};
		write_all(failure[1], code, sizeof code);
		_exit(127);
	}
	// Here too, so that the group exists before this program can end it, whichever runs first;
	// the child's own call is the one that counts (this one fails once the program has started).
	setpgid(pid, pid);
	for (int fd : {nothing, output[1], failure[1]})
		close(fd);
	bool reading = true, ended = false;
	std::string failed;
	char buffer[4096];
	while (reading || !ended) {
		if (!ended && has_ended(pid, false)) {
			ended = true;
			// Ended and not yet reaped: its schedstat is still there, and the core's counters
			// have moved on by little else.
			readings.wall_seconds = std::chrono::duration<double>(clock::now() - start).count();
			readings.run_delay_seconds = read_run_delay(pid);
			// A run that changed its own affinity ran where the core's counters do not see it.
			cpu_set_t pinned;
			CPU_ZERO(&pinned);
			if (cpu >= 0 && sched_getaffinity(pid, sizeof pinned, &pinned) == 0 && !CPU_EQUAL(&pinned, &set))
				readings.affinity_changed = true;
			if (cpu >= 0)
				readings.core_after = read_core_counters(cpu);
			// The run is over when the program ends: what it left running ends with it.
			end_group(pid);
		}
		if (!stopped_before && first_stop != 0 && !result.stopped) {
			result.stopped = true;
			end_group(pid);
		}
		if (!reading && ended)
			break;
		pollfd fds[2];
		nfds_t watched = 0;
		if (reading)
			fds[watched++] = {output[0], POLLIN, 0};
		if (wake[0] >= 0)
			fds[watched++] = {wake[0], POLLIN, 0};
		if (watched == 0) {
			// No stop requests caught and the output read: its end is all there is to wait for.
			has_ended(pid, true);
			continue;
		}
		const int ready = poll(fds, watched, ended && reading ? quiet_after_the_end_ms : -1);
		if (ready < 0) {
			if (errno == EINTR)
				continue;
			failed = std::string("cannot wait for its output: ") + std::strerror(errno);
			end_group(pid);
			break;
		}
		if (ready == 0) {
			// What the run printed is in the pipe by its end; a process outside its group holds it.
			reading = false;
			close(output[0]);
			continue;
		}
		drain_wake();
		if (!reading || fds[0].revents == 0)
			continue;
		const ssize_t n = read(output[0], buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			failed = std::string("cannot read its output: ") + std::strerror(errno);
			end_group(pid);
			break;
		}
		result.output.append(buffer, std::min(static_cast<std::size_t>(n), limit + 1 - result.output.size()));
		if (result.output.size() > limit) {
			result.too_much = true;
			end_group(pid);
		}
		if (n == 0 || result.too_much) {
			reading = false;
			close(output[0]);
		}
	}
	if (reading)
		close(output[0]);
	int status = 0;
	rusage usage{};
	while (wait4(pid, &status, 0, &usage) < 0)
		if (errno != EINTR) {
			failed = std::string("cannot wait for the program: ") + std::strerror(errno);
			break;
		}
	int code[2] = {0, 0};
	ssize_t got;
	do
		got = read(failure[0], code, sizeof code);
	while (got < 0 && errno == EINTR);
	close(failure[0]);
	if (!failed.empty()) {
		result.error = failed;
		return result;
	}
	if (got == static_cast<ssize_t>(sizeof code)) {
		result.error = (code[0] == 1   ? "cannot pin it to core " + std::to_string(cpu)
		                : code[0] == 2 ? std::string("cannot give it a process group of its own that ends with kelbo-sets")
		                : code[0] == 3 ? std::string("cannot give it its standard files")
		                               : "cannot start " + argv[0]) +
		               ": " + std::strerror(code[1]);
		return result;
	}
	result.started = true;
	readings.user_seconds = seconds_of(usage.ru_utime);
	readings.system_seconds = seconds_of(usage.ru_stime);
	result.cpu_seconds = *readings.user_seconds + *readings.system_seconds;
	result.account = account_of(readings);
	if (WIFEXITED(status)) {
		result.exited = true;
		result.exit_status = WEXITSTATUS(status);
	} else if (WIFSIGNALED(status)) {
		const char* name = sigabbrev_np(WTERMSIG(status));
		result.ended_by = name ? std::string("SIG") + name : "signal " + std::to_string(WTERMSIG(status));
	}
	return result;
}

}  // namespace kelbo_sets
