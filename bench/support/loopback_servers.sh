# shellcheck shell=bash
# Sourced by the benchmark scripts that start the program as a process:
# the lines of "Portable.txt" that point every server the program may ask
# (its web site, the update centre and its public page, the picture
# servers, the sites its pages link to) at a closed port of 127.0.0.1, so
# that a run asks nothing of the network, not even a name server.
loopback_server_settings() {
  local key
  for key in site imdb episodes videos wall update1 update2 update3 updatepage; do
    printf '%s = http://127.0.0.1:9/%s/\n' "$key" "$key"
  done
  for key in pictures1 pictures2 pictures3; do
    printf '%s = http://127.0.0.1:9/%s/RivuzoDev/\n' "$key" "$key"
  done
}
