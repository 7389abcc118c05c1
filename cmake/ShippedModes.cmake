# Gives all that the build's data folder holds the modes every user reads it by: folders 0755,
# files 0644. The steps that write it (the copy of data/, the shipped scripts, the spoken prompts)
# each write by their own means under the builder's umask, some through the writers of the
# program's own folders, which are the user's alone; what ships must be read by every user who
# starts the program, so this one step, after them all, sets the modes for whatever they wrote.
# cmake -DTARGET=<bin/data> -P ShippedModes.cmake
cmake_minimum_required(VERSION 3.25)
file(CHMOD_RECURSE ${TARGET}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
