#!/usr/bin/env bash
# The playbook kelbo-sets.yml as a fleet runs it: ansible-playbook of Debian's ansible-core,
# over ssh, Ansible's default connection, against hosts that the test makes itself. They are
# two network namespaces on a bridge of the test's own, in a third namespace where the
# controller runs, so that no address reaches the machine's own network: each runs its own
# sshd with a host key, and takes a client key, made for the test. Host "alpha" is the
# machine's own root with a /tmp, a home and a /run of its own; host "bravo" a fresh Debian
# root that debootstrap makes, once, for the test. The release is the tarball given with a
# SHA256SUMS made for the test. Four more inventory hosts must fail, each listed with its
# reason while the others go on: "charlie" (bravo's sshd) is given a release whose SHA256SUMS
# is wrong, "delta" (alpha's) one without its processor's tarball, "echo" a port where no
# sshd listens, "foxtrot" (alpha's) a set that kelbo-sets refuses, "-golf" a name that kelbo-sets
# compare would take for an option, and "hotel" a kelbo_timeout of 0 and a record of an earlier
# run in the folder of the records. The test checks both records fetched and labelled, the
# comparison naming both, the failures, and nothing left in the hosts' temporary folders. Then
# it runs the playbook again: refused where --limit leaves out the controller, and where
# kelbo_hosts matches no host; an earlier comparison removed where kelbo-sets refuses the new
# records; and stopped as Ctrl-C stops it, during alpha's set, which leaves no folder of the
# set on alpha. Everything it made goes
# when it ends, on a failure and a signal too. Where it cannot make network namespaces (not
# root, or a system that refuses them) the hosts are the machine itself, by
# ansible_connection=local, and it says so.
#
# usage: fleet_test.sh PLAYBOOK TARBALL KELBO_SETS, with KELBO_SETS the controller's program;
# prints ok:, FAIL: and SKIP: lines, with status 0, 1 or 77.
set -u
[ $# -eq 3 ] || { echo "usage: fleet_test.sh PLAYBOOK TARBALL KELBO_SETS" >&2; exit 2; }
playbook=$(realpath "$1") tarball=$(realpath "$2") controller=$(realpath "$3")
tree=$(cd "$(dirname "$0")/../.." && pwd -P)
PATH=$PATH:/usr/sbin:/sbin
# A short pair whose runs take some hundredths of a second, and the fewest runs of a set.
pair="30 10" runs=3

pass() { echo "ok: $*"; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
stop() { echo "FAIL: $*"; exit 1; }
need() { type -P "$1" >/dev/null || stop "$1 is not installed (Debian package $2)"; }
for tool in ansible-playbook:ansible-core ssh:openssh-client ssh-keygen:openssh-client python3:python3; do
	need "${tool%%:*}" "${tool#*:}"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelbo-fleet.XXXXXX") || exit 1
id=kf$$  # the namespaces' prefix: short, as an interface's name must be
namespaces=() sshd_pids=() child=

# Runs a long command in a process group of its own and waits for it, so that a signal stops
# the test at once, and the cleanup ends the command with all it started.
run_and_wait() {
	setsid "$@" &
	child=$!
	wait "$child"
	local status=$?
	child=
	return "$status"
}

# Whatever happens: the sshds ended, the controller's ssh connections closed, the namespaces
# (with the bridge and the links in them) deleted, and the work folder with the keys and the
# root removed.
cleanup() {
	local status=$? pid socket ns
	trap - EXIT INT TERM HUP
	if [ -n "$child" ]; then
		kill -TERM -- "-$child" 2>/dev/null
		wait "$child" 2>/dev/null
	fi
	for socket in "$work"/home/.ansible/cp/*; do
		[ -S "$socket" ] && ssh -o ControlPath="$socket" -O exit fleet >/dev/null 2>&1
	done
	for pid in "${sshd_pids[@]}"; do
		kill "$pid" 2>/dev/null
		wait "$pid" 2>/dev/null
	done
	for ns in "${namespaces[@]}"; do
		ip netns delete "$ns" 2>/dev/null || echo "fleet_test.sh: could not delete the namespace $ns"
	done
	rm -rf --one-file-system "$work"
	exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The release: the tarball and a SHA256SUMS made for the test; a release whose SHA256SUMS is
# wrong for it; and one that lists only another platform's package.
mkdir -p "$work/release" "$work/wrong" "$work/other" "$work/records" || stop "cannot make $work"
name=${tarball##*/}
cp "$tarball" "$work/release/" && cp "$tarball" "$work/wrong/" || stop "cannot copy $tarball"
(cd "$work/release" && sha256sum "$name" >SHA256SUMS) || stop "sha256sum $name"
printf '%064d  %s\n' 0 "$name" >"$work/wrong/SHA256SUMS"
printf '%064d  %s\n' 1 "${name/-linux-*/-win64.zip}" >"$work/other/SHA256SUMS"

# The fleet over ssh, or the machine itself as its hosts.
in_net=()
hosts_by_ssh() {
	[ "$(id -u)" -eq 0 ] && [ -z "${FAKEROOTKEY:-}" ] || { echo "not root"; return 1; }
	# In a chroot, where / is no mount point, a namespace is made but cannot be entered, and
	# ip netns add leaves its mount of /run/netns in the chroot.
	! ischroot 2>/dev/null || { echo "in a chroot (ischroot)"; return 1; }
	local error
	error=$(ip netns add "$id-net" 2>&1) || { echo "ip netns add fails: $error"; return 1; }
	error=$(ip netns exec "$id-net" true 2>&1) ||
		{ ip netns delete "$id-net"; echo "ip netns exec fails: $error"; return 1; }
}
if ! why=$(hosts_by_ssh); then
	echo "the hosts are local (ansible_connection=local), not over ssh: $why"
	mode=local
else
	namespaces+=("$id-net")
	mode=ssh
fi

net_address=198.18.0.1 alpha_address=198.18.0.2 bravo_address=198.18.0.3

# Host HOST (alpha or bravo) in a namespace of its own, linked to the fleet's bridge with its
# ADDRESS.
make_host_network() {
	local host=$1 address=$2 ns=$id-$1
	ip netns add "$ns" && namespaces+=("$ns") &&
		ip link add "$id-$host" netns "$id-net" type veth peer name eth0 netns "$ns" &&
		ip -n "$id-net" link set "$id-$host" master br0 up &&
		ip -n "$ns" addr add "$address/24" dev eth0 && ip -n "$ns" link set eth0 up && ip -n "$ns" link set lo up
}

# An sshd's configuration: only the test's key, as root, in the folder KEYS (as sshd sees it).
sshd_config() {
	cat <<-EOF
		ListenAddress $1
		HostKey $2/host_key
		AuthorizedKeysFile $2/authorized_keys
		PermitRootLogin prohibit-password
		PasswordAuthentication no
		KbdInteractiveAuthentication no
		UsePAM no
		Subsystem sftp internal-sftp
	EOF
}

# Waits until the sshd in the namespace of HOST listens, or its process PID has ended.
wait_for_sshd() {
	local host=$1 pid=$2 i
	for ((i = 0; i < 100; i++)); do
		[ -n "$(ip netns exec "$id-$host" ss -Hltn 'sport = :22' 2>/dev/null)" ] && return 0
		kill -0 "$pid" 2>/dev/null || break
		sleep 0.1
	done
	cat "$work/$host-sshd.log"
	stop "the sshd of $host does not listen"
}

root=$work/bravo-root
if [ "$mode" == ssh ]; then
	for tool in sshd:openssh-server ip:iproute2 ss:iproute2 unshare:util-linux nsenter:util-linux debootstrap:debootstrap; do
		need "${tool%%:*}" "${tool#*:}"
	done
	echo "== step: the fleet's network"
	ip -n "$id-net" link add br0 type bridge && ip -n "$id-net" addr add "$net_address/24" dev br0 &&
		ip -n "$id-net" link set br0 up && ip -n "$id-net" link set lo up &&
		make_host_network alpha "$alpha_address" && make_host_network bravo "$bravo_address" ||
		stop "cannot make the fleet's bridge and its hosts' links"
	in_net=(ip netns exec "$id-net")

	echo "== step: a fresh Debian root for bravo"
	suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
	mirror=$(bash "$tree/release/apt_sources.sh" "$suite" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
	[ -n "$mirror" ] || stop "no Debian archive for $suite in this machine's apt sources (release/apt_sources.sh)"
	start=$SECONDS
	# In a mount namespace of its own, so that what it mounts in the root goes with it.
	run_and_wait unshare --mount debootstrap --variant=minbase --include=python3,openssh-server "$suite" "$root" "$mirror" \
		>"$work/debootstrap.log" 2>&1 ||
		{ tail -20 "$work/debootstrap.log"; stop "debootstrap of $suite from $mirror"; }
	echo "debootstrap made a $suite root from $mirror in $((SECONDS - start)) s"

	ssh-keygen -q -t ed25519 -N '' -C kelbo-fleet-test -f "$work/client_key" || stop "ssh-keygen"
	for host in alpha bravo; do
		mkdir -p "$work/$host" && ssh-keygen -q -t ed25519 -N '' -C "$host" -f "$work/$host/host_key" &&
			cp "$work/client_key.pub" "$work/$host/authorized_keys" || stop "the keys of $host"
	done
	echo "$alpha_address $(cut -d' ' -f1,2 "$work/alpha/host_key.pub")" >"$work/known_hosts"
	echo "$bravo_address $(cut -d' ' -f1,2 "$work/bravo/host_key.pub")" >>"$work/known_hosts"

	echo "== step: the hosts' sshd"
	# alpha: the machine's root, with a /run (its keys and sshd's own folder), a /tmp and a home
	# of its own, which the checks read through its namespace.
	sshd_config "$alpha_address" /run/fleet >"$work/alpha/sshd_config"
	ip netns exec "$id-alpha" unshare --mount sh -c '
		mount -t tmpfs -o mode=755 run /run && mkdir /run/sshd /run/fleet &&
			cp "$1"/sshd_config "$1"/host_key "$1"/authorized_keys /run/fleet/ &&
			mount -t tmpfs -o mode=1777 tmp /tmp && mount -t tmpfs -o mode=700 home /root &&
			exec /usr/sbin/sshd -D -e -f /run/fleet/sshd_config' sh "$work/alpha" 2>"$work/alpha-sshd.log" &
	sshd_pids+=($!)
	wait_for_sshd alpha "${sshd_pids[0]}"
	# bravo: chrooted into its fresh root, which holds its keys.
	mkdir -p "$root/etc/ssh/fleet" && cp "$work/bravo/host_key" "$work/bravo/authorized_keys" "$root/etc/ssh/fleet/" &&
		sshd_config "$bravo_address" /etc/ssh/fleet >"$root/etc/ssh/fleet/sshd_config" || stop "bravo's sshd configuration"
	ip netns exec "$id-bravo" unshare --mount sh -c '
		mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount -t tmpfs -o mode=755 run "$1/run" &&
			mkdir "$1/run/sshd" && exec chroot "$1" /usr/sbin/sshd -D -e -f /etc/ssh/fleet/sshd_config' sh "$root" \
		2>"$work/bravo-sshd.log" &
	sshd_pids+=($!)
	wait_for_sshd bravo "${sshd_pids[1]}"

	ssh_options="-F /dev/null -o UserKnownHostsFile=$work/known_hosts -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes"
	cat >"$work/inventory" <<-EOF
		[fleet]
		alpha ansible_host=$alpha_address
		bravo ansible_host=$bravo_address
		charlie ansible_host=$bravo_address kelbo_release=$work/wrong
		delta ansible_host=$alpha_address kelbo_release=$work/other
		echo ansible_host=$alpha_address ansible_port=1
		foxtrot ansible_host=$alpha_address kelbo_warmup=1001
		-golf ansible_host=$alpha_address
		hotel ansible_host=$alpha_address kelbo_timeout=0
		[fleet:vars]
		ansible_user=root
		ansible_ssh_private_key_file=$work/client_key
		ansible_ssh_common_args='$ssh_options'
		ansible_python_interpreter=auto_silent
		kelbo_release=$work/release
	EOF
else
	mkdir -p "$work/hosts-tmp" || stop "cannot make $work/hosts-tmp"
	cat >"$work/inventory" <<-EOF
		[fleet]
		alpha
		bravo
		charlie kelbo_release=$work/wrong
		delta kelbo_release=$work/other
		echo ansible_connection=ssh ansible_host=127.0.0.1 ansible_port=1 ansible_ssh_common_args='-F /dev/null'
		foxtrot kelbo_warmup=1001
		-golf
		hotel kelbo_timeout=0
		[fleet:vars]
		ansible_connection=local
		ansible_remote_tmp=$work/home/.ansible/tmp
		ansible_python_interpreter=auto_silent
		kelbo_release=$work/release
	EOF
fi
# Ansible's temporary folder on the controller, which the local connection takes from the
# user's entry in the password file rather than from HOME.
mkdir -p "$work/host_vars" && echo "ansible_remote_tmp: $work/home/.ansible/tmp" >"$work/host_vars/localhost.yml" ||
	stop "cannot write $work/host_vars/localhost.yml"

echo "== step: the playbook"
# Ansible's defaults, none of the machine's: its files in the work folder, no configuration,
# no variable of the environment.
: >"$work/ansible.cfg"
unset $(compgen -e | grep '^ANSIBLE_')
start=$SECONDS
# The controller's home is the work folder's, where Ansible keeps its files (~/.ansible: its
# temporary folder, also the local hosts', and its ssh connections); local hosts make their
# temporary folders there too.
mkdir -p "$work/home" || stop "cannot make $work/home"
local_hosts=()
[ "$mode" == ssh ] || local_hosts=(TMPDIR="$work/hosts-tmp")
cd "$work" || stop "cannot enter $work"
# A record of an earlier run, of a host that gives none in this one.
echo '{"earlier": true}' >"$work/records/hotel.json" || stop "cannot write $work/records/hotel.json"
run_and_wait "${in_net[@]}" env HOME="$work/home" ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_NOCOLOR=1 \
	"${local_hosts[@]}" ansible-playbook -i inventory "$playbook" -e "kelbo_pair=\"$pair\"" -e kelbo_runs=$runs \
	-e kelbo_records="$work/records" -e kelbo_sets="$controller" >"$work/playbook.log" 2>&1
status=$?
cd / || stop "cannot leave $work"
echo "the playbook took $((SECONDS - start)) s"

# The records, as Python's json reads them: labelled with the host's name, whole.
for host in alpha bravo; do
	python3 - "$work/records/$host.json" "$host" "$pair" "$runs" <<-'EOF' && pass "$host's record is fetched, labelled $host" || fail "$host's record"
		import json, sys
		path, host, pair, runs = sys.argv[1:]
		try:
		    r = json.load(open(path, encoding="utf-8"))
		except (OSError, ValueError) as e:
		    sys.exit(f"{path}: {e}")
		fib_arg, repets = map(int, pair.split())
		want = {"format": "kelbo-sets record", "label": host, "complete": True, "pair": {"fib_arg": fib_arg, "repets": repets}}
		got = {k: r.get(k) for k in want}
		if got != want or len(r.get("runs", [])) != int(runs):
		    sys.exit(f"{path}: {got}, {len(r.get('runs', []))} runs; want {want}, {runs} runs")
	EOF
done
for host in charlie delta echo foxtrot -golf; do
	[ ! -e "$work/records/$host.json" ] && pass "$host gave no record" || fail "$host gave a record"
done
[ "$(cat "$work/records/hotel.json")" == '{"earlier": true}' ] && pass "hotel's earlier record stays as it was" ||
	fail "hotel's earlier record: $(cat "$work/records/hotel.json")"

# The comparison, against the first host, in text, Markdown, JSON and the picture.
python3 - "$work/records" <<-'EOF' && pass "the comparison names alpha and bravo" || fail "the comparison"
	import json, sys, xml.etree.ElementTree as ElementTree
	folder = sys.argv[1]
	def read(name):
	    with open(f"{folder}/comparison.{name}", encoding="utf-8") as f:
	        return f.read()
	text = read("txt").splitlines()
	# The records are named by their labels, each before its file.
	if not (any(l.startswith("against alpha (alpha.json), 3 runs of kelbo 30 10") for l in text)
	        and any(l.startswith("bravo (bravo.json): 3 runs") for l in text)):
	    sys.exit(f"comparison.txt: {text}")
	records = [(r["label"], r["file"]) for r in json.loads(read("json"))["records"]]
	if records != [("alpha", "alpha.json"), ("bravo", "bravo.json")]:
	    sys.exit(f"comparison.json: the records {records}")
	markdown = read("md")
	if "alpha (alpha.json)" not in markdown or "bravo (bravo.json)" not in markdown:
	    sys.exit(f"comparison.md: {markdown}")
	svg = "".join(ElementTree.fromstring(read("svg")).itertext())
	if "alpha.json" not in svg or "bravo.json" not in svg:
	    sys.exit("comparison.svg names neither")
EOF

# Each failure listed with its reason at the end, and the playbook's status that of a failed
# host (2).
for line in \
	"charlie: the SHA-256 of $name on the host is " \
	"delta: no package for its processor: $work/other/SHA256SUMS lists no kelbo-VERSION-linux-" \
	"echo: unreachable: Failed to connect to the host via ssh: " \
	"foxtrot: the set failed, with status 2: kelbo-sets: --warmup is '1001', not a whole number from 0 to 1000\"" \
	"-golf: its name cannot name a file in $work/records: it begins with a dot or a dash, " \
	"hotel: kelbo_timeout is \\\"0\\\", not a whole number of seconds above 0; $work/records/hotel.json is an earlier run's, not compared\"" \
	'"msg": "6 of 8 hosts gave no record"'; do
	grep -q -F -- "$line" "$work/playbook.log" && pass "the playbook says: $line" || fail "the playbook does not say: $line"
done
grep -q -F "not $(printf '%064d' 0) as $work/wrong/SHA256SUMS says: refused" "$work/playbook.log" &&
	pass "charlie's tarball is refused by the SHA-256 that its SHA256SUMS gives" || fail "charlie's refusal"
[ "$status" -eq 2 ] && pass "ansible-playbook exits with status 2, a host's failure" || fail "ansible-playbook exited with status $status, not 2"

# Nothing of the playbook's left on the hosts: their temporary folders, and Ansible's own in
# their homes, empty; nothing of kelbo anywhere in bravo's root.
left() {
	local what=$1
	shift
	local files
	files=$("$@" 2>&1)
	[ -z "$files" ] && pass "nothing is left in $what" || fail "left in $what: $files"
}
if [ "$mode" == ssh ]; then
	left "alpha's /tmp and ~/.ansible/tmp" nsenter -t "${sshd_pids[0]}" -m find /tmp /root/.ansible/tmp -mindepth 1
	left "bravo's /tmp and ~/.ansible/tmp" find "$root/tmp" "$root/root/.ansible/tmp" -mindepth 1
	left "bravo's root, of kelbo" find "$root" -xdev -name '*kelbo*'
else
	left "the hosts' temporary folder (TMPDIR)" find "$work/hosts-tmp" -mindepth 1
	left "Ansible's temporary folder of the hosts" find "$work/home/.ansible/tmp" -mindepth 1
fi

# The playbook again, over the same folder of the records, with ARGS; its output in LOG.
playbook_again() {
	local log=$1 status
	shift
	cd "$work" || stop "cannot enter $work"
	run_and_wait "${in_net[@]}" env HOME="$work/home" ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_NOCOLOR=1 \
		"${local_hosts[@]}" ansible-playbook -i inventory "$playbook" -e "kelbo_pair=\"$pair\"" -e kelbo_runs=$runs \
		-e kelbo_records="$work/records" -e kelbo_sets="$controller" "$@" </dev/null >"$log" 2>&1
	status=$?
	cd / || stop "cannot leave $work"
	return "$status"
}
echo "== step: the playbook again"
cp "$work/records/alpha.json" "$work/alpha-before.json" || stop "cannot copy alpha's record"
# Each: what is refused, the arguments, and what the playbook says, with status 2 and alpha's
# record untouched.
while IFS='|' read -r what args says; do
	read -r -a arguments <<<"$args"
	playbook_again "$work/again.log" "${arguments[@]}"
	status=$?
	if [ "$status" -eq 2 ] && grep -q -F -- "$says" "$work/again.log" && cmp -s "$work/alpha-before.json" "$work/records/alpha.json"; then
		pass "$what is refused, with status 2, running nothing: $says"
	else
		fail "$what: status $status, alpha's record $(cmp -s "$work/alpha-before.json" "$work/records/alpha.json" && echo kept || echo changed), not saying $says"
		cat "$work/again.log"
	fi
done <<-'CASES'
	--limit without the controller|--limit alpha|the controller, localhost, takes no part, so nothing would be checked or compared
	kelbo_hosts matching no host|-e kelbo_hosts=nosuch|no host of the inventory matches \"nosuch\": nothing was run
	a controller without kelbo-sets|-e kelbo_sets=/nonexistent|kelbo-sets does not run on the controller, as /nonexistent: [Errno 2]
CASES

# Records that kelbo-sets refuses to compare, runs of 0.00 s: the earlier comparison goes.
[ -e "$work/records/comparison.txt" ] || fail "no comparison before the records that kelbo-sets refuses to compare"
playbook_again "$work/again.log" --limit 'alpha,bravo,localhost' -e 'kelbo_pair="1 1"'
status=$?
comparisons=$(find "$work/records" -name 'comparison.*')
if [ "$status" -eq 2 ] && [ -z "$comparisons" ] && grep -q -F "kelbo-sets compare refused the records" "$work/again.log"; then
	pass "an earlier comparison is removed where kelbo-sets refuses to compare the new records"
else
	fail "the refused comparison: status $status, left: $comparisons"
	cat "$work/again.log"
fi

# Ctrl-C on the controller during alpha's set: SIGINT to the playbook's process group, as a
# terminal sends it (env restores its default, which a background job ignores); the set then
# ends, and its folder is gone from alpha.
set_runs=99991
set_running() { pgrep -f -- "run $pair -n $set_runs --label alpha" >/dev/null; }
cd "$work" || stop "cannot enter $work"
setsid env --default-signal=INT "${in_net[@]}" env HOME="$work/home" ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_NOCOLOR=1 \
	"${local_hosts[@]}" ansible-playbook -i inventory "$playbook" -e "kelbo_pair=\"$pair\"" -e kelbo_runs=$set_runs \
	-e kelbo_records="$work/records" -e kelbo_sets="$controller" --limit alpha,localhost >"$work/interrupted.log" 2>&1 &
child=$!
cd / || stop "cannot leave $work"
for ((i = 0; i < 600; i++)); do
	set_running && break
	kill -0 "$child" 2>/dev/null || break
	sleep 0.1
done
if set_running; then
	kill -INT -- "-$child"
	wait "$child"
	child=
	for ((i = 0; i < 300; i++)); do
		set_running || break
		sleep 0.1
	done
	if [ "$mode" == ssh ]; then
		folders=$(nsenter -t "${sshd_pids[0]}" -m find /tmp -maxdepth 1 -name 'kelbo-sets.*' 2>&1)
	else
		folders=$(find "$work/hosts-tmp" -maxdepth 1 -name 'kelbo-sets.*' 2>&1)
	fi
	! set_running && [ -z "$folders" ] && pass "Ctrl-C during alpha's set ends the set and leaves no folder of it on alpha" ||
		fail "after Ctrl-C: the set $(set_running && echo "runs on" || echo ended), left on alpha: $folders"
else
	fail "alpha's set did not start"
	cat "$work/interrupted.log"
fi

if [ "$failed" -ne 0 ]; then
	echo "== the playbook's output:"
	cat "$work/playbook.log"
	for log in "$work"/*-sshd.log; do
		[ -s "$log" ] && { echo "== ${log##*/}:"; cat "$log"; }
	done
	exit 1
fi
echo "ok: the fleet ran the playbook over $mode$([ "$mode" == ssh ] && echo ", alpha in this machine's root and bravo in a fresh Debian root")"
