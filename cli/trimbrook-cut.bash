# Bash completion for trimbrook-cut: its commands, their options, and files
# where files go (MP3 files as sources, cue sheets after --cue, folders
# after split's --out, an MP3 file after that of chapters), the words of
# --pregap, nothing where a time or a number goes.

# Offers the folders and the files matching the pattern (all without one)
# that start with $cur.
_trimbrook_cut_files()
{
  local IFS=$'\n'
  if [[ -z ${1-} ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  else
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!$1" -- "$cur"))
  fi
}

_trimbrook_cut()
{
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command='' at i word options positional=0
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      info | cut | split | trim | chapters | gain)
        command=${COMP_WORDS[i]}
        at=$i
        break
        ;;
    esac
  done
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W 'info cut split trim chapters gain --help --version' -- "$cur"))
    return
  fi
  # Inside a time: bash splits 1:30 into 1, : and 30.
  [[ $cur == : || $prev == : ]] && return

  # How split and chapters plan their pieces.
  local plan='--cue --tracks --every --count --at-silences --chapters --min-silence --threshold --pieces
              --trim-silence --keep-silence --snap-to-silence --min-length --pregap --no-artist-split --cue-out
              --tracks-out'
  # The gain options of cut, split and trim (split and trim: --album too).
  local loudness='--gain --fade-in --fade-out --normalize --target --allow-clipping'
  case $command in
    info) options='--json' ;;
    cut) options="--tags --frames-only --overwrite $loudness" ;;
    split) options="$plan --out --name --tags --id3v23 --playlist --overwrite --dry-run --json $loudness --album" ;;
    chapters) options="$plan --out --in-place --remove --id3v23 --overwrite --dry-run" ;;
    trim) options="--out --drop-start --drop-end --start --end --tags --overwrite $loudness --album" ;;
    gain) options='--db --steps --normalize --undo --target --album --allow-clipping --out --in-place --tag-only' ;;
  esac
  # The options that take a value (--snap-to-silence may go without one).
  local valued=' --cue --tracks --every --count --min-silence --threshold --pieces --keep-silence --min-length
    --pregap --cue-out --tracks-out --out --name --drop-start --drop-end --start --end --gain --fade-in --fade-out
    --target --db --steps '
  case $prev in
    --cue) _trimbrook_cut_files '*.[cC][uU][eE]'; return ;;
    --tracks | --cue-out | --tracks-out) _trimbrook_cut_files; return ;;
    --pregap) COMPREPLY=($(compgen -W 'first own drop' -- "$cur")); return ;;
    --out)
      if [[ $command == chapters ]]; then
        _trimbrook_cut_files '*.[mM][pP]3'
      else
        COMPREPLY=($(compgen -d -- "$cur"))
      fi
      return
      ;;
  esac
  [[ $valued == *" $prev "* ]] && return
  if [[ $cur == -?* ]]; then
    COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    return
  fi

  # Which of the command's words this is: options and their values, and the
  # pieces of a time, do not count.
  for ((i = at + 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == : ]]; then
      ((i++))
    elif [[ $word == -?* ]]; then
      [[ $valued == *" $word "* ]] && ((i++))
    else
      ((positional++))
    fi
  done
  case $command:$positional in
    cut:1 | cut:2 | cut:[4-9]) return ;;  # START, END, and nothing more
    cut:3) _trimbrook_cut_files ;;        # TARGET
    split:[1-9]* | chapters:[1-9]*) return ;;
    *) _trimbrook_cut_files '*.[mM][pP]3' ;;
  esac
}
complete -o filenames -F _trimbrook_cut trimbrook-cut
