# The shared demo's own program folder; sourced, not run.
#
# The clients of scripts/run.sh --shared log in through the service program
# with its address in their login settings, and keep settings per account.
# Both live in the program folder, so the demo's clients run from a copy of
# it: the user's own "Base.dat" and "Users\" are never touched by the demo,
# and the plain demo logs in as before.

# Brings folder dest up to date with the program folder src (programs,
# libraries and data files newer there are copied), leaving out what a
# client writes: its login settings, its per-account data, its logs, the
# files the built-in service received and the keys of the services it
# trusts. What dest itself wrote stays.
demo_program_folder() {  # src dest
  local src="$1" dest="$2" entry name
  mkdir -p "$dest"
  for entry in "$src"/*; do
    [ -e "$entry" ] || continue
    name="$(basename "$entry")"
    case "$name" in
      Base.dat|Users|DemoFiles|ServiceKeys.ini|*.log) continue ;;
    esac
    cp -a -u "$entry" "$dest/"
  done
}
