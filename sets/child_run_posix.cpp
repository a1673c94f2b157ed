#include "child_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelbo_sets {

namespace {

volatile std::sig_atomic_t interrupt_seen = 0;

void on_interrupt(int)
{
	interrupt_seen = 1;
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

}  // namespace

void catch_interrupt()
{
	struct sigaction action {};
	action.sa_handler = on_interrupt;
	sigemptyset(&action.sa_mask);
	// No SA_RESTART: a read or a wait that the signal breaks returns, so the child is stopped.
	action.sa_flags = 0;
	sigaction(SIGINT, &action, nullptr);
}

bool interrupted()
{
	return interrupt_seen != 0;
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

child_result run_child(const std::vector<std::string>& argv, int cpu)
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
	int output[2], failure[2];
	if (pipe2(output, O_CLOEXEC) != 0) {
		result.error = std::string("no pipe: ") + std::strerror(errno);
		return result;
	}
	// The child reports on this one why it could not pin itself or start the program.
	if (pipe2(failure, O_CLOEXEC) != 0) {
		result.error = std::string("no pipe: ") + std::strerror(errno);
		close(output[0]);
		close(output[1]);
		return result;
	}
	const pid_t pid = fork();
	if (pid < 0) {
		result.error = std::string("cannot fork: ") + std::strerror(errno);
		for (int fd : {output[0], output[1], failure[0], failure[1]})
			close(fd);
		return result;
	}
	if (pid == 0) {
		// The child: the default reaction to Ctrl-C, its output into the pipe, its core.
		std::signal(SIGINT, SIG_DFL);
		dup2(output[1], STDOUT_FILENO);
		dup2(output[1], STDERR_FILENO);
		int what = 0;
		if (cpu >= 0 && sched_setaffinity(0, sizeof set, &set) != 0)
			what = 1;
		else
			execvp(args[0], args.data());
		const int code[2] = {what, errno};
		write_all(failure[1], code, sizeof code);
		_exit(127);
	}
	close(output[1]);
	close(failure[1]);
	bool killed = false;
	char buffer[4096];
	while (true) {
		const ssize_t n = read(output[0], buffer, sizeof buffer);
		if (n > 0) {
			result.output.append(buffer, static_cast<std::size_t>(n));
			continue;
		}
		if (n < 0 && errno == EINTR) {
			if (interrupted() && !killed) {
				kill(pid, SIGKILL);
				killed = true;
			}
			continue;
		}
		break;
	}
	close(output[0]);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR) {
			result.error = std::string("cannot wait for the program: ") + std::strerror(errno);
			close(failure[0]);
			return result;
		}
		if (interrupted() && !killed) {
			kill(pid, SIGKILL);
			killed = true;
		}
	}
	int code[2] = {0, 0};
	ssize_t got;
	do
		got = read(failure[0], code, sizeof code);
	while (got < 0 && errno == EINTR);
	close(failure[0]);
	result.interrupted = interrupted();
	if (got == static_cast<ssize_t>(sizeof code)) {
		result.error = std::string(code[0] == 1 ? "cannot pin it to core " + std::to_string(cpu)
		                                        : "cannot start " + argv[0]) +
		               ": " + std::strerror(code[1]);
		return result;
	}
	result.started = true;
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
